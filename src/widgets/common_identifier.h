#pragma once
// A lot's identifier drawn by its identifier method: lot/block numbers with
// their leading zeros faded, and a second text (address or buyer) beside it.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace veltrix {

enum class IdentifierMethod : int;

struct IdentifierSpan {
  enum class Role { primary, secondary, zeroPad };
  QString text;
  Role role = Role::primary;
  bool operator==(const IdentifierSpan&) const = default;
};

// The spans of an identifier; the secondary span stands 16 px after the rest.
QList<IdentifierSpan> commonIdentifierSpans(IdentifierMethod method, const QString& identifier,
                                            const std::optional<QString>& jobAddress,
                                            const std::optional<QString>& buyerName);

struct IdentifierColors {
  QColor primary;
  QColor secondary;
  QColor zeroPad;
  int weight = -1;  // -1: the font's default
};
IdentifierColors commonIdentifierColors(bool lightMode, bool active);

class CommonIdentifier : public QWidget {
  Q_OBJECT

 public:
  CommonIdentifier(bool active, IdentifierMethod method, const QString& identifier,
                   const std::optional<QString>& jobAddress = std::nullopt,
                   const std::optional<QString>& buyerName = std::nullopt, std::optional<int> textSize = std::nullopt,
                   QWidget* parent = nullptr);

  const QList<IdentifierSpan>& spans() const { return spans_; }
  const IdentifierColors& colors() const { return colors_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<IdentifierSpan> spans_;
  IdentifierColors colors_;
};

}  // namespace veltrix
