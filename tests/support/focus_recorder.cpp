/*
 * Keeps a record of focus changes and turns it into lines a failing test can print. From its
 * construction on, the recorder appends one stop per focusChanged signal, taking name, class and
 * visibility at that moment because they may change later. detours and faults only read that
 * record, and drawnInView supplies the visibility.
 */
#include "support/focus_recorder.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QRect>
#include <QWidget>

namespace veltrix::test {

namespace {

QString spokenNameOf(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

// Reads the live widget for its object name, so callers check first that it is not null.
QString describeStop(const FocusRecorder::Stop& stop) {
  return QStringLiteral("%1 \"%2\" (%3)").arg(stop.className, stop.name, stop.widget->objectName());
}

}  // namespace

bool drawnInView(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
    // A scroll area shows its content through its viewport; the window through itself.
    const QWidget* clip = around;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(around)) clip = area->viewport();
    if (!clip->isVisible()) return false;
    // Cuts the rectangle down ancestor by ancestor, in window coordinates. A control 30 px high at
    // y 190 of a 200 px viewport keeps 10 px and counts as in view; at y 200 nothing is left.
    shown &= QRect(clip->mapTo(widget->window(), QPoint(0, 0)), clip->size());
    if (around->isWindow()) break;
  }
  return !shown.isEmpty();
}

FocusRecorder::FocusRecorder() {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    Stop stop;
    stop.widget = now;
    if (now) {
      stop.name = spokenNameOf(now);
      stop.className = QString::fromUtf8(now->metaObject()->className());
      stop.inView = drawnInView(now);
    }
    stops_.append(stop);
  });
}

QStringList FocusRecorder::detours(const QWidget* landing) const {
  QStringList lines;
  for (const Stop& stop : stops_) {
    // The pointer is also null once the control is destroyed, so ask while the controls still
    // live.
    if (stop.widget && stop.widget != landing) lines << QStringLiteral("passed ") + describeStop(stop);
  }
  return lines;
}

// One stop can give up to three lines, as the checks are independent.
QStringList FocusRecorder::faults(const QWidget* scope) const {
  QStringList lines;
  for (const Stop& stop : stops_) {
    if (!stop.widget) continue;
    if (stop.name.trimmed().isEmpty()) lines << QStringLiteral("unnamed: ") + describeStop(stop);
    if (!stop.inView) lines << QStringLiteral("out of view: ") + describeStop(stop);
    if (scope && stop.widget != scope && !scope->isAncestorOf(stop.widget)) {
      lines << QStringLiteral("outside: ") + describeStop(stop);
    }
  }
  return lines;
}

}  // namespace veltrix::test
