// Every wait of the tests and the benchmarks waits for what it waits for,
// within the one limit of the test support (kWaitLimit), checked on the
// source: no wait of Qt, of the standard library or of a socket or process
// with a limit of its own, no sleep, no deadline of its own. A short limit
// of its own is what gives up on a busy machine; a sleep either gives up
// the same way or waits for nothing. A check that something does not happen
// passes a quiet spell of the support, and a test double that must be slow
// is held until the test lets it go (a gate), rather than slowed by a time.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kSourceDir = QStringLiteral(VELTRIX_SOURCE_DIR);

// Where a rule does not hold, and why.
struct Exemption {
  const char* file;
  const char* why;
};

struct WaitRule {
  QRegularExpression call;
  const char* what;
  // A call whose arguments name the one limit (or only look, with a time of
  // nothing) waits through it.
  bool limitAllowed = false;
  std::vector<Exemption> exemptions = {};
};

const std::vector<WaitRule>& rules() {
  static const std::vector<WaitRule> all = {
      {QRegularExpression(QStringLiteral(R"(\bqWait(?:For|ForWindowActive|ForWindowExposed)?\s*\()")),
       "a wait of QTest with a limit of its own", true},
      {QRegularExpression(QStringLiteral(R"(\bQTRY_\w+)")), "a QTRY_ check with a limit of its own"},
      {QRegularExpression(
           QStringLiteral(R"(\w\s*(?:\.|->)\s*waitFor(?:Started|Finished|ReadyRead|BytesWritten|Connected|)"
                          R"(Disconnected|NewConnection)\s*\()")),
       "a blocking wait of a socket, process or future with a limit of its own", true},
      {QRegularExpression(QStringLiteral(R"(\b(?:wait_for|wait_until|try_acquire_for|try_lock_for)\s*\()")),
       "a wait of the standard library with a limit of its own", true},
      {QRegularExpression(QStringLiteral(R"(\b(?:sleep_for|sleep_until|msleep|usleep|qSleep|sleepFor)\s*\(|)"
                                         R"(\bQThread::sleep\s*\()")),
       "a sleep",
       false,
       {{"tests/support/test_support.cpp", "the hold of a worker thread, which waits for nothing"},
        {"bench/common/stall_probe.h", "the stall probe's sampling tick, which waits for nothing"},
        {"bench/common/input_wait_probe.h",
         "the pace of the probe's pointer moves and samples, which wait for nothing"}}},
      {QRegularExpression(QStringLiteral(R"(\bspinFor\s*\()")), "a fixed spell of the event loop"},
      {QRegularExpression(QStringLiteral(R"(\bQDeadlineTimer\b|steady_clock::now\(\)\s*\+)")), "a deadline of its own"},
      {QRegularExpression(QStringLiteral(R"(\bconstexpr\s+(?:auto|int|qint64|std::chrono::\w+)\s+)"
                                         R"(k\w*(?:Limit|Timeout|TimeOut)\w*\s*[={])")),
       "a limit of its own"},
      {QRegularExpression(QStringLiteral(R"(\b(?:runTaskWithin|runTaskUnder)\s*\()")),
       "a task run with a limit of its own",
       false,
       {{"tests/core/async_test.cpp", "the test of the limit itself"}}},
      {QRegularExpression(QStringLiteral(R"(\bsetWaitPolicy\s*\()")),
       "a wait policy of its own",
       false,
       {{"tests/core/async_test.cpp", "the test of the policy itself"},
        {"bench/bench_support.h", "the benchmarks' policy: no limit, progress lines"}}},
      // A loop of its own, ended by a timer or by nothing: the support's loop
      // is the one that ends at the limit.
      {QRegularExpression(QStringLiteral(
           R"(\bQEventLoop\s+\w+\s*[;({]|\bnew\s+QEventLoop\b|\b(?:make_unique|make_shared)\s*<\s*QEventLoop\s*>)")),
       "an event loop of its own"},
  };
  return all;
}

// The home of the one limit: its waits are the ones all others go through.
bool isTheLimitsHome(const QString& file) {
  return file == QStringLiteral("tests/support/test_support.h") ||
         file == QStringLiteral("tests/support/test_support.cpp");
}

// The code of a text: its comments and the insides of its literals blanked
// out (a message may name a wait), lines kept where they were.
QString codeOf(const QString& text) {
  static const QRegularExpression notCode(
      QStringLiteral(R"re(R"(\w{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|//[^\n]*|/\*.*?\*/)re"),
      QRegularExpression::DotMatchesEverythingOption);
  QString out = text;
  for (auto it = notCode.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
      if (out[i] != QLatin1Char('\n')) out[i] = QLatin1Char(' ');
    }
  }
  return out;
}

// The arguments of the call whose opening parenthesis ends `match`; none when
// the match is no call.
std::optional<QString> argumentsOf(const QString& text, const QRegularExpressionMatch& match) {
  const qsizetype open = match.capturedEnd() - 1;
  if (open < 0 || text[open] != QLatin1Char('(')) return std::nullopt;
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('(')) ++depth;
    if (text[i] == QLatin1Char(')') && --depth == 0) return text.mid(open + 1, i - open - 1);
  }
  return std::nullopt;
}

// The arguments of a call, split at its own commas.
QStringList split(const QString& arguments) {
  QStringList parts{QString()};
  int depth = 0;
  for (const QChar c : arguments) {
    if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) ++depth;
    if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) --depth;
    if (c == QLatin1Char(',') && depth == 0) {
      parts << QString();
    } else {
      parts.last() += c;
    }
  }
  return parts;
}

bool throughTheLimit(const QString& arguments) {
  static const QRegularExpression limit(QStringLiteral(R"(\bkWaitLimit(?:Ms)?\b)"));
  static const QRegularExpression nothing(
      QStringLiteral(R"(^\s*(?:0(?:ms|s)|std::chrono::(?:milliseconds|seconds)\(0\))\s*$)"));
  return limit.match(arguments).hasMatch() || nothing.match(arguments).hasMatch();
}

// The statement or block a loop runs: after the head of a while or for loop
// that begins at `start` and ends at `headEnd`, or, ending a do loop, the
// block before it.
QString loopBody(const QString& text, qsizetype start, qsizetype headEnd) {
  const auto blockFrom = [&text](qsizetype open, int step) {
    int depth = 0;
    for (qsizetype i = open; i >= 0 && i < text.size(); i += step) {
      if (text[i] == QLatin1Char(step > 0 ? '{' : '}')) ++depth;
      if (text[i] == QLatin1Char(step > 0 ? '}' : '{') && --depth == 0)
        return step > 0 ? text.mid(open, i - open + 1) : text.mid(i, open - i + 1);
    }
    return QString();
  };
  qsizetype at = headEnd;
  while (at < text.size() && text[at].isSpace()) ++at;
  if (at < text.size() && text[at] == QLatin1Char(';')) {
    qsizetype before = start - 1;
    while (before >= 0 && text[before].isSpace()) --before;
    return before >= 0 && text[before] == QLatin1Char('}') ? blockFrom(before, -1) : QString();
  }
  if (at < text.size() && text[at] == QLatin1Char('{')) return blockFrom(at, 1);
  const qsizetype end = text.indexOf(QLatin1Char(';'), at);
  return text.mid(at, end < 0 ? -1 : end - at + 1);
}

// The waits of a file that go around the one limit: "line: what", one per line.
QStringList waitsAroundTheLimit(const QString& file, const QString& source) {
  QStringList found;
  if (isTheLimitsHome(file)) return found;
  const QString text = codeOf(source);
  const auto lineOf = [&text](qsizetype at) { return text.left(at).count(QLatin1Char('\n')) + 1; };
  for (const WaitRule& rule : rules()) {
    bool exempt = false;
    for (const Exemption& exemption : rule.exemptions) exempt = exempt || file == QLatin1String(exemption.file);
    if (exempt) continue;
    for (auto it = rule.call.globalMatch(text); it.hasNext();) {
      const auto match = it.next();
      if (rule.limitAllowed) {
        const std::optional<QString> arguments = argumentsOf(text, match);
        if (arguments && throughTheLimit(*arguments)) continue;
      }
      found << QStringLiteral("%1:%2: %3").arg(file).arg(lineOf(match.capturedStart())).arg(QLatin1String(rule.what));
    }
  }
  // The support's own waits given a limit of their own after the condition.
  static const QRegularExpression supportWait(
      QStringLiteral(R"(\b(?:waitUntil|runTask|waitForPopup|waitForNoPopup|waitForFocus|waitForFocusInside)\s*\()"));
  static const QRegularExpression limit(
      QStringLiteral(
          R"(^\s*(?:\d[\d']*(?:ms|s|min|h)|std::chrono::\w+\s*\(.*\)|k\w*(?:Limit|Timeout)\w*|timeout|limit)\s*$)"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = supportWait.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    const std::optional<QString> arguments = argumentsOf(text, match);
    if (!arguments) continue;
    const QStringList parts = split(*arguments);
    if (parts.size() < 2 || !limit.match(parts.last()).hasMatch()) continue;
    found << QStringLiteral("%1:%2: a wait of the support given a limit of its own")
                 .arg(file)
                 .arg(lineOf(match.capturedStart()));
  }
  // A loop that runs the events until a timer says a spell has passed.
  static const QRegularExpression loop(QStringLiteral(R"(\b(?:while|for)\s*\()"));
  static const QRegularExpression timed(
      QStringLiteral(R"((?:\.|->)\s*(?:elapsed|nsecsElapsed|hasExpired|remainingTime)\s*\()"));
  static const QRegularExpression events(QStringLiteral(R"(\b(?:processEvents|sendPostedEvents)\s*\()"));
  for (auto it = loop.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    const std::optional<QString> condition = argumentsOf(text, match);
    if (!condition || !timed.match(*condition).hasMatch() || throughTheLimit(*condition)) continue;
    if (!events.match(loopBody(text, match.capturedStart(), match.capturedEnd() + condition->size() + 1)).hasMatch())
      continue;
    found << QStringLiteral("%1:%2: a fixed spell of the event loop, measured by a timer")
                 .arg(file)
                 .arg(lineOf(match.capturedStart()));
  }
  // A signal spy's wait gives up after five seconds unless told.
  static const QRegularExpression spy(QStringLiteral(R"(\bQSignalSpy\s+(\w+))"));
  for (auto it = spy.globalMatch(text); it.hasNext();) {
    const QString name = it.next().captured(1);
    const QRegularExpression wait(QStringLiteral(R"(\b%1\s*\.\s*wait\s*\()").arg(name));
    for (auto waits = wait.globalMatch(text); waits.hasNext();) {
      const auto match = waits.next();
      const std::optional<QString> arguments = argumentsOf(text, match);
      if (arguments && throughTheLimit(*arguments)) continue;
      found << QStringLiteral("%1:%2: a signal spy's wait with a limit of its own")
                   .arg(file)
                   .arg(lineOf(match.capturedStart()));
    }
  }
  return found;
}

QStringList sourceFiles() {
  QStringList files;
  for (const QString& folder : {QStringLiteral("tests"), QStringLiteral("bench")}) {
    QDirIterator it(kSourceDir + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(kSourceDir).relativeFilePath(it.next());
  }
  files.sort();
  return files;
}

TEST(WaitLimitTest, NoTestOrBenchmarkWaitsWithALimitOfItsOwn) {
  const QStringList files = sourceFiles();
  ASSERT_GT(files.size(), 100) << "the tests' sources were not found under " << kSourceDir.toStdString();
  QStringList found;
  for (const QString& file : files) {
    QFile source(kSourceDir + QLatin1Char('/') + file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
    found << waitsAroundTheLimit(file, QString::fromUtf8(source.readAll()));
  }
  EXPECT_TRUE(found.isEmpty()) << "wait for the condition through the test support (waitUntil, runTask, the waits "
                                  "of user_input.h, kWaitLimit), hold a double with a gate, or pass a quiet spell:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
}

// The check itself finds each kind of wait it is there for, and lets a wait
// through the one limit pass.
TEST(WaitLimitTest, TheCheckFindsEachKindOfWait) {
  const struct {
    const char* source;
    bool found;
  } cases[] = {
      {"QTest::qWait(50);", true},
      {"ASSERT_TRUE(QTest::qWaitFor([] { return done; }));", true},
      {"ASSERT_TRUE(QTest::qWaitForWindowActive(window));", true},
      {"return QTest::qWaitForWindowActive(window, kWaitLimitMs);", false},
      {"QTRY_VERIFY(done);", true},
      {"ASSERT_TRUE(socket.waitForConnected(5000));", true},
      {"process.waitForFinished(-1);", true},
      {"program.waitForFinished(test::kWaitLimitMs);", false},
      {"auto finishing = qCoro(future).waitForFinished();", false},
      {"decoding.wait_for(std::chrono::minutes(1));", true},
      {"answering.wait_for(test::kWaitLimit);", false},
      {"future.wait_for(std::chrono::seconds(0));", false},
      {"std::this_thread::sleep_for(100ms);", true},
      {"QThread::msleep(10);", true},
      {"co_await QCoro::sleepFor(150ms);", true},
      {"test::spinFor(50ms);", true},
      {"const auto until = std::chrono::steady_clock::now() + 30s;", true},
      {"QDeadlineTimer deadline(1000);", true},
      {"constexpr auto kLoadLimit = 10s;", true},
      {"EXPECT_THROW(detail::runTaskWithin(task, 50ms), TaskTimeout);", true},
      {"QSignalSpy sent(&reporter, &Reporter::sent);\nASSERT_TRUE(sent.wait());", true},
      {"QSignalSpy sent(&reporter, &Reporter::sent);\nASSERT_TRUE(sent.wait(kWaitLimitMs));", false},
      {"// std::this_thread::sleep_for(1ms) in a comment waits for nothing", false},
      {"ASSERT_TRUE(waitUntil([&] { return done; }));", false},
      {"ASSERT_TRUE(test::waitUntil([&] { return done; }, 5s));", true},
      {"EXPECT_TRUE(waitUntil([&, a = f(1, 2)] { return a; }, kLoadLimit));", true},
      {"runTask(modal.customModal(), std::chrono::seconds(5));", true},
      {"runTask(db.run<std::pair<int, int>>([](Context& c) { return std::pair{1, 2}; }));", false},
      {"EXPECT_EQ(detail::runTaskUnder(task, WaitPolicy{std::nullopt, 1s}), 7);", true},
      {"test::setWaitPolicy(test::WaitPolicy{std::nullopt, 30s});", true},
      // A fixed spell as a loop of its own, ended by a timer.
      {"QEventLoop loop;\nQTimer::singleShot(500, &loop, &QEventLoop::quit);\nloop.exec();", true},
      {"QEventLoop pause;\nQTimer timer;\nQObject::connect(&timer, &QTimer::timeout, &pause, &QEventLoop::quit);\n"
       "timer.start(500ms);\npause.exec();",
       true},
      {"auto pause = std::make_unique<QEventLoop>();\nQTimer::singleShot(500, pause.get(), &QEventLoop::quit);", true},
      {"#include <QEventLoop>\nQCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);",
       false},
      // A fixed spell as a spin on a timer, running the events.
      {"QElapsedTimer spell;\nspell.start();\nwhile (spell.elapsed() < 500) QCoreApplication::processEvents();", true},
      {"QElapsedTimer spell;\nspell.start();\nwhile (spell.elapsed() < 500) {\n  qApp->processEvents();\n}", true},
      {"for (QElapsedTimer t; t.isValid() && t.elapsed() < 500;) {\n  QCoreApplication::processEvents();\n}", true},
      {"QElapsedTimer spell;\nspell.start();\ndo {\n  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);\n} "
       "while "
       "(!spell.hasExpired(500));",
       true},
      // A hold of the thread (no events run), and waits for a condition.
      {"while (held.elapsed() < kHeldMs) {}", false},
      {"ASSERT_TRUE(waitUntil([&] { return sinceFirst.elapsed() > 2 * kUploadDelay.count(); }));", false},
      {"while (clock.elapsed() < test::kWaitLimitMs && !allCame()) {\n  QCoreApplication::processEvents();\n}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(!waitsAroundTheLimit(QStringLiteral("tests/some_test.cpp"), QString::fromUtf8(c.source)).isEmpty(),
              c.found);
  }
}

}  // namespace
