/*
 * Looks up the newest release in an appcast feed and turns the outcome into update events.
 * startUpdater connects the event handler and, when a feed is set, schedules an hourly check plus
 * an early first one. Both lead to checkInBackground, which downloads the feed asynchronously and
 * passes the reply to finishCheck. That parses the body, compares the newest version with the
 * running one and emits one closing event, which handleUpdateEvent logs, passes to the notifier or
 * ignores. checking_ spans the time from request to reply, so two downloads of one updater never
 * overlap.
 */
#include "platform/updater.h"

#include "core/logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QTextDocument>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdlib>
#include <stdexcept>

namespace veltrix {

namespace {

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Matches by namespace address first, then by the literal "sparkle:" prefix, so a feed that binds
// the prefix to another address is still understood.
bool isSparkle(const QXmlStreamReader& xml, QStringView name) {
  return xml.name() == name && (xml.namespaceUri() == kSparkleNamespace ||
                                xml.qualifiedName() == QStringLiteral("sparkle:") + name.toString());
}

QString sparkleAttribute(const QXmlStreamAttributes& attributes, const QString& name) {
  if (attributes.hasAttribute(kSparkleNamespace, name)) return attributes.value(kSparkleNamespace, name).toString();
  return attributes.value(QStringLiteral("sparkle:") + name).toString();
}

}  // namespace

// Missing parts count as 0, so "1.2" equals "1.2.0", while "1.10" beats "1.9" because 10 and 9 are
// compared as numbers.
int compareVersions(const QString& a, const QString& b) {
  static const QRegularExpression separators(QStringLiteral("[.\\-+_ ]"));
  const QStringList left = a.trimmed().split(separators, Qt::SkipEmptyParts);
  const QStringList right = b.trimmed().split(separators, Qt::SkipEmptyParts);
  const auto count = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < count; ++i) {
    const QString l = i < left.size() ? left[i] : QStringLiteral("0");
    const QString r = i < right.size() ? right[i] : QStringLiteral("0");
    bool lNumber = false;
    bool rNumber = false;
    const qulonglong ln = l.toULongLong(&lNumber);
    const qulonglong rn = r.toULongLong(&rNumber);
    // A pair is compared as text as soon as one side is not a plain number, or is too large for 64
    // bits.
    if (lNumber && rNumber) {
      if (ln != rn) return ln < rn ? -1 : 1;
    } else if (const int c = l.compare(r); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

namespace {
// Feeds write their notes as HTML; the notice shows them as text, so
// nothing of the feed is ever rendered or followed.
QString plainNotes(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText().trimmed();
}
}  // namespace

// Walks the XML once, holding the open entry in `item` and the best finished one in `newest`.
// Elements before the first item, such as the channel's own title, are skipped because `item` is
// still empty. readElementText moves the reader on to the element's end tag, so the loop continues
// behind it.
std::optional<AppcastItem> newestAppcastItem(const QByteArray& body) {
  QXmlStreamReader xml(body);
  std::optional<AppcastItem> newest;
  std::optional<AppcastItem> item;
  bool sawRss = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QStringLiteral("rss")) sawRss = true;
      if (xml.name() == QStringLiteral("item")) {
        item.emplace();
      } else if (item && xml.name() == QStringLiteral("title")) {
        item->title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      } else if (item && xml.name() == QStringLiteral("description")) {
        item->notes = plainNotes(xml.readElementText(QXmlStreamReader::IncludeChildElements));
      } else if (item && isSparkle(xml, u"releaseNotesLink")) {
        item->notesUrl = QUrl(xml.readElementText().trimmed());
      } else if (item && isSparkle(xml, u"version")) {
        item->version = xml.readElementText().trimmed();
      } else if (item && xml.name() == QStringLiteral("enclosure")) {
        const auto attributes = xml.attributes();
        item->downloadUrl = QUrl(attributes.value(QStringLiteral("url")).toString());
        const QString version = sparkleAttribute(attributes, QStringLiteral("version"));
        // The version may stand in its own element or on the enclosure. The element wins in either
        // order: it overwrites whatever is there, whereas the attribute only fills an empty
        // version.
        if (item->version.isEmpty() && !version.isEmpty()) item->version = version.trimmed();
      }
    } else if (xml.isEndElement() && xml.name() == QStringLiteral("item") && item) {
      // An entry without a version cannot be ranked and is dropped. Of two entries with equal
      // versions the first one stays, since the comparison must be above 0.
      if (!item->version.isEmpty() && (!newest || compareVersions(item->version, newest->version) > 0)) {
        newest = std::move(*item);
      }
      item.reset();
    }
  }
  // A parse error also ends the loop, so it has to be tested here. It discards entries already
  // read, so a truncated feed counts as a failure and not as a shorter list.
  if (xml.hasError()) throw std::runtime_error("update feed unreadable: " + xml.errorString().toStdString());
  if (!sawRss) throw std::runtime_error("update feed is not an appcast");
  return newest;
}

FeedUpdater::FeedUpdater(QString currentVersion, QObject* parent)
    : Updater(parent),
      currentVersion_(std::move(currentVersion)),
      network_(new QNetworkAccessManager(this)),
      schedule_(new QTimer(this)) {
  connect(schedule_, &QTimer::timeout, this, &FeedUpdater::checkInBackground);
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::setFeedUrl(const QUrl& url) { feedUrl_ = url; }

// Starting a timer that already runs restarts it, so a new interval counts from this call. A
// negative interval stops the schedule just as zero does.
void FeedUpdater::setCheckInterval(std::chrono::seconds interval) {
  if (interval.count() <= 0) {
    schedule_->stop();
    return;
  }
  schedule_->start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
}

void FeedUpdater::checkInBackground() {
  // A check requested while another is running is dropped without an event; the running one still
  // reports its outcome.
  if (checking_) return;
  if (!feedUrl_.isValid() || feedUrl_.isEmpty()) {
    Q_EMIT updateEvent({UpdateEvent::Kind::error, {}, QStringLiteral("no update feed configured")});
    return;
  }
  checking_ = true;
  Q_EMIT updateEvent({UpdateEvent::Kind::checkingForUpdate, {}, {}});
  QNetworkRequest request(feedUrl_);
  // Milliseconds: a transfer that makes no progress for 30 s is aborted and arrives below as an
  // error, which clears checking_ again.
  request.setTransferTimeout(30000);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt already reports 4xx and 5xx answers as errors, so the status test is left with replies
    // such as 204, which bring no feed.
    if (reply->error() != QNetworkReply::NoError) {
      finishCheck({}, reply->errorString());
    } else if (status != 200) {
      finishCheck({}, QStringLiteral("update feed answered HTTP %1").arg(status));
    } else {
      finishCheck(reply->readAll(), {});
    }
  });
}

// An empty `failure` means that the download succeeded and `body` is to be parsed.
void FeedUpdater::finishCheck(const QByteArray& body, const QString& failure) {
  // Cleared before any event goes out, so a receiver may start the next check from its handler.
  checking_ = false;
  if (!failure.isEmpty()) {
    Q_EMIT updateEvent({UpdateEvent::Kind::error, {}, failure});
    return;
  }
  std::optional<AppcastItem> newest;
  try {
    newest = newestAppcastItem(body);
  } catch (const std::exception& error) {
    Q_EMIT updateEvent({UpdateEvent::Kind::error, {}, QString::fromUtf8(error.what())});
    return;
  }
  if (newest && compareVersions(newest->version, currentVersion_) > 0) {
    // An entry without a release notes page has an empty, hence invalid, notesUrl, and the link
    // then leads to the download.
    const QUrl link = newest->notesUrl.isValid() ? newest->notesUrl : newest->downloadUrl;
    Q_EMIT updateEvent({UpdateEvent::Kind::updateAvailable, newest->version, {}, newest->notes, link});
  } else {
    // Also the answer for a readable feed that holds no usable entry.
    Q_EMIT updateEvent({UpdateEvent::Kind::updateNotAvailable, {}, {}});
  }
}

bool setUpdateRegistryKey(const QString& applicationName) {
#if defined(Q_OS_WIN)
  QSettings key(
      QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Orvell\\") + applicationName + QStringLiteral("\\WinSparkle"),
      QSettings::NativeFormat);
  // A QString value is written as REG_SZ.
  key.setValue(QStringLiteral("CheckForUpdates"), QStringLiteral("1"));
  // Writes the value out now, so that the status read next covers the write as well.
  key.sync();
  return key.status() == QSettings::NoError;
#else
  Q_UNUSED(applicationName);
  return true;
#endif
}

void handleUpdateEvent(const UpdateEvent& event, const std::function<void()>& quit, const UpdateNotifier& notify) {
  switch (event.kind) {
    case UpdateEvent::Kind::beforeQuitForUpdate:
      quit();
      return;
    case UpdateEvent::Kind::error:
      qCWarning(logPlatform).noquote() << "Update check failed:" << event.message;
      return;
    case UpdateEvent::Kind::updateAvailable:
      qCDebug(logPlatform).noquote() << "Update available:" << event.version;
      if (notify) notify(event);
      return;
    // The remaining kinds, checkingForUpdate among them, pass without a log line or a notice.
    default:
      return;
  }
}

void startUpdater(Updater& updater, const QString& applicationName, const QUrl& feedUrl, UpdateNotifier notify) {
  // Connected before the feed test, so events of a check started by other means are handled even
  // without a feed. Each call adds another handler, so calling this twice for one updater would
  // show every notice twice.
  QObject::connect(&updater, &Updater::updateEvent, &updater, [notify](const UpdateEvent& event) {
    handleUpdateEvent(
        event, [] { std::exit(0); }, notify);
  });
  if (feedUrl.isEmpty()) {
    qCDebug(logPlatform) << "Update checks off: no feed configured";
    return;
  }
  if (!setUpdateRegistryKey(applicationName)) qCWarning(logPlatform) << "Update registry value not written";
  updater.setFeedUrl(feedUrl);
  updater.setCheckInterval(std::chrono::seconds(3600));
  // The hourly timer first fires after a full hour, hence this separate early check. With the
  // updater as context, the call is dropped if the updater is destroyed within the 2 s.
  QTimer::singleShot(2000, &updater, [&updater] { updater.checkInBackground(); });
}

}  // namespace veltrix
