#pragma once
// Checks the edit footer of a page across window sizes: on a desktop-sized
// window it is always shown with its buttons together at the bar's end; on
// a phone-sized one it shows only while editing, with its two buttons at the
// bar's two ends and their labels whole. Call on a built page:
//
//   test::expectFooterFollowsWindowSize(view, {footer, cancel, save}, setEditing);

#include <functional>

class QWidget;

namespace veltrix {
class ContentFooter;
}

namespace veltrix::test {

struct FooterParts {
  ContentFooter* footer;
  QWidget* cancel;
  QWidget* save;
};

// `window` is the page's top-level widget; `setEditing` starts or ends the
// page's edit the way its users do.
void expectFooterFollowsWindowSize(QWidget* window, const FooterParts& parts,
                                   const std::function<void(bool)>& setEditing);

}  // namespace veltrix::test
