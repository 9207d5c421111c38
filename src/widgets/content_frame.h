#pragma once
// The frame of every page inside the desktop frame: header, body, footer.

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "widgets/screen.h"

class QLabel;
class QHBoxLayout;

namespace veltrix {

class ElidingLabel;

// The 40 x 40 icon tile of headers, the icon centred on it.
QWidget* iconBuilder(const QIcon& icon, QWidget* parent = nullptr);
// A label in a font of the given pixel size, as page headers use.
QLabel* textLabel(const QString& text, int pixelSize, QWidget* parent = nullptr);

// The header (when given), the body components, then the footer (when
// given), with the free height between them.
class ContentFrame : public QWidget {
  Q_OBJECT

 public:
  ContentFrame(QWidget* header, QWidget* footer, const QList<QWidget*>& body, QWidget* parent = nullptr);
};

// A 56-high bar in the header colour: icon tile and title, then the action.
class ContentHeader : public ResponsiveView {
  Q_OBJECT

 public:
  ContentHeader(const QIcon& icon, const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);
  // With the glyph in the look's icon colour, drawn again on each switch of look.
  ContentHeader(char32_t glyph, const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);
  QString title() const;
  void setTitle(const QString& title);

 protected:
  void applyLayout(ResponsiveLayout layout) override;

 private:
  QLabel* icon_;
  ElidingLabel* title_;
};

// A ContentHeader for detail pages.
class ContentDetailHeader : public ContentHeader {
  Q_OBJECT

 public:
  ContentDetailHeader(const QIcon& icon, const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr)
      : ContentHeader(icon, title, action, parent) {}
  ContentDetailHeader(char32_t glyph, const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr)
      : ContentHeader(glyph, title, action, parent) {}
};

// A plain app bar with a title; with `automaticBack` it carries a back
// button that emits backRequested.
class ContentAppBar : public QWidget {
  Q_OBJECT

 public:
  ContentAppBar(const QString& title, bool automaticBack, QWidget* parent = nullptr, bool centeredTitle = false);

 Q_SIGNALS:
  void backRequested();
};

// A 52-high bar: the status text, then the action. With `onlineOnly`, the
// action gives way to "Cannot edit offline." while the client is offline.
class ContentFooter : public QWidget {
  Q_OBJECT

 public:
  ContentFooter(const QString& status, QWidget* action, bool onlineOnly, QWidget* parent = nullptr);
  bool showsOfflineNotice() const;
  // The status text at the left; hidden while empty.
  void setStatus(const QString& status);
  QString status() const;
  // Whether the action takes the bar's whole free width (a phone's footer
  // spreading its buttons) rather than only what it needs, at the right.
  void setActionSpansBar(bool spans);

 private:
  void refresh(bool online);

  ElidingLabel* status_;

  QPointer<QWidget> action_;
  QWidget* notice_;
  bool onlineOnly_;
};

}  // namespace veltrix
