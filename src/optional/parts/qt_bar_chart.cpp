// The chart part over Qt Charts.

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QValueAxis>

#include "optional/parts/optional_parts.h"

namespace veltrix {

namespace {

void applyLook(QChart* chart, const ChartLook& look) {
  for (QAbstractAxis* axis : chart->axes()) {
    axis->setLabelsColor(look.labels);
    axis->setGridLinePen(look.grid);
  }
  chart->legend()->setLabelColor(look.labels);
  chart->setBackgroundVisible(false);
}

}  // namespace

QWidget* makeQtChartView(const QString& accessibleName, QWidget* parent) {
  auto* view = new QChartView(parent);
  view->setAccessibleName(accessibleName);
  // A picture to read, not a control: a Tab stop here told screen readers
  // only "filler". Its drawing area takes Tab by itself and hands the focus
  // to the view, so it is left out too.
  view->setFocusPolicy(Qt::NoFocus);
  view->viewport()->setFocusPolicy(Qt::NoFocus);
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

void showQtBarChart(QWidget* chartView, const BarChartData& data, const ChartLook& look) {
  auto* view = qobject_cast<QChartView*>(chartView);
  if (!view) return;
  auto* chart = new QChart;
  chart->setMargins(QMargins(0, 0, 0, 0));
  auto* series = new QBarSeries(chart);
  for (const BarChartData::Series& s : data.series) {
    auto* set = new QBarSet(s.name, series);
    set->append(s.values);
    series->append(set);
  }
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis(chart);
  categories->append(data.categories);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  auto* values = new QValueAxis(chart);
  values->setRange(0, data.top);
  values->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  applyLook(chart, look);
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

}  // namespace veltrix
