#pragma once
// Records every place the focus goes while an action runs, as a screen
// reader hears them: the control, its spoken name, and whether the user
// could see it then. Checks on the record tell an action that moves the
// focus once, straight to where it lands, from one that passes other
// controls on the way (each heard by a screen reader) or rests, even for
// one turn, on a control that is unnamed, out of view or outside the part
// the user is in.
//
//   test::FocusRecorder focus;
//   test::pressKey(Qt::Key_Space);
//   ASSERT_TRUE(waitUntil(...landed...));
//   EXPECT_THAT(focus.detours(landing), ::testing::IsEmpty());

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace veltrix::test {

class FocusRecorder : public QObject {
 public:
  struct Stop {
    QPointer<QWidget> widget;
    // What a screen reader says for it; empty when nothing.
    QString name;
    QString className;
    // Whether any of it was drawn within the window and the scroll areas
    // around it as the focus came.
    bool inView = false;
  };

  FocusRecorder();

  const QList<Stop>& stops() const { return stops_; }
  // One line per stop on another control than `landing`: each is a focus
  // event a screen reader announces. The focus dropped (to nothing) for a
  // moment is heard as nothing and is not one.
  QStringList detours(const QWidget* landing) const;
  // One line per stop on a control without a name, out of view, or outside
  // `scope` (when given).
  QStringList faults(const QWidget* scope = nullptr) const;

 private:
  QList<Stop> stops_;
};

// Whether any of the widget is drawn inside its window and every scroll
// area around it.
bool drawnInView(const QWidget* widget);

}  // namespace veltrix::test
