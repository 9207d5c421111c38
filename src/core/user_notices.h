#pragma once
// What the program tells the user in passing from below the pages, where no
// page of its own can say it (a setting that could not be saved): the window
// shows each as a notice (the application connects to it). One per program,
// on the UI thread.

#include <QObject>
#include <QString>

namespace veltrix {

class UserNotices : public QObject {
  Q_OBJECT
 public:
  static UserNotices& instance();
  void tell(const QString& message) { Q_EMIT told(message); }

 Q_SIGNALS:
  void told(const QString& message);
};

}  // namespace veltrix
