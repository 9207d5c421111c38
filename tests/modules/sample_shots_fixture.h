#pragma once
// Pictures of pages over the sample world that `scripts/run` serves, signed
// in as its demo user with every right, in the light and the dark look, for a
// person to look at. Files go to $VELTRIX_SHOTS_DIR as <name>-<look>.png;
// without it, to the test's own folder, which goes with the test.

#include <QString>

#include "community_fixture.h"
#include "widgets/theme.h"

namespace veltrix::test {

class SampleShotsTest : public CommunityPageTest {
 protected:
  void SetUp() override;

  // Sets the look and gives the window its background.
  void useLook(ThemeMode mode);
  // Puts the page in the window at the pictures' size and shows it.
  void showPage(QWidget* page);
  // Saves the window once what is pending has been drawn.
  void shoot(const QString& name);
  void shoot(QWidget* page, const QString& name) {
    showPage(page);
    shoot(name);
  }

  QString folder;
};

}  // namespace veltrix::test
