#pragma once
// The part of the optional module that draws charts: a chart view widget,
// and bar charts shown in it.

#include <QColor>
#include <QList>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

namespace veltrix {

// Bars of several named series over shared categories, on a value axis from
// 0 to `top`.
struct BarChartData {
  struct Series {
    QString name;
    QList<qreal> values;
  };
  QStringList categories;
  QList<Series> series;
  qreal top = 1;
};

// The look a chart takes from the theme.
struct ChartLook {
  QColor labels;
  QPen grid;
};

class ChartMaker {
 public:
  virtual ~ChartMaker() = default;
  // An empty chart view, named `accessibleName`. GUI thread.
  virtual QWidget* makeChartView(const QString& accessibleName, QWidget* parent) = 0;
  // Replaces what `chartView` (one of makeChartView's) shows.
  virtual void showBars(QWidget* chartView, const BarChartData& data, const ChartLook& look) = 0;
};

}  // namespace veltrix

Q_DECLARE_INTERFACE(veltrix::ChartMaker, "org.veltrix.ChartMaker/1")
