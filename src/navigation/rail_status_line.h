#pragma once
// The rail's status line: download progress while attachments load, the low
// disk space warning, or, while work still finds the disk full, "Disk full".

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace veltrix {

class ProgressSpinner;

class RailStatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit RailStatusLine(QWidget* parent = nullptr);
  // A narrow rail shows only the mark.
  void setTextShown(bool shown);
  QString text() const;
  QColor warningColor() const { return warningColor_; }
  bool showsWarning() const { return warning_; }
  // The progress mark: nothing while indeterminate.
  std::optional<double> progress() const;

 private:
  void refresh();
  void showWarning(const QString& text, bool critical);
  void showProgress();

  ProgressSpinner* spinner_;
  QLabel* icon_;
  QLabel* label_;
  bool warning_ = false;
  QColor warningColor_;
};

}  // namespace veltrix
