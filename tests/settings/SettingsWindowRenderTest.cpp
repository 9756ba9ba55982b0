// The Settings window drawn offscreen in each mode and appearance; the pictures are
// written to the build folder to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>

#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/GeneralTab.h"
#include "settings/ScrollEdgePanel.h"
#include "settings/SettingsLooks.h"
#include "settings/ZoomTab.h"

namespace oskavel::test {
namespace {

struct Look {
  const char* name;
  QPalette (*palette)();
};

const Look looks[] = {{"light", lightPalette}, {"dark", darkPalette}};

class SettingsWindowRender : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override { QApplication::setPalette(GetParam().palette()); }

  std::unique_ptr<ScrollEdgePanel> makePanel() {
    auto panel = std::make_unique<ScrollEdgePanel>(EdgeValues{}, EdgeValues{}, 1.0, true,
                                                   [this] { return now; });
    auto* general = new GeneralTab(QStringLiteral("0.1.0"),
                                   QStringLiteral("\u2022  Oskavel on Linux.\n\u2022  Recenter."));
    panel->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), new ZoomTab);
    panel->addTab(QStringLiteral("Oskavels"), QStringLiteral("chair"),
                  new QLabel(QStringLiteral("…")));
    panel->addTab(QStringLiteral("Wi-Fi"), QStringLiteral("network-wireless"),
                  new QLabel(QStringLiteral("…")));
    panel->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), general);
    return panel;
  }

  void save(QWidget& widget, const QString& name) {
    for (double ratio : {1.0, 2.0}) {
      const QImage image = renderWidget(widget, ratio);
      ASSERT_FALSE(image.isNull());
      const QString file = QStringLiteral(OSKAVEL_PNG_DIR "/settings-%1-%2@%3x.png")
                               .arg(name, QString::fromUtf8(GetParam().name))
                               .arg(ratio);
      ASSERT_TRUE(image.save(file)) << file.toStdString();
    }
  }

  double now = 1000;
};

TEST_P(SettingsWindowRender, ScrollFresh) {
  auto panel = makePanel();
  panel->show();
  save(*panel, QStringLiteral("scroll-fresh"));
}

TEST_P(SettingsWindowRender, ScrollEdited) {
  auto panel = makePanel();
  panel->show();
  double yaw = 0;
  panel->readAxes = [&] {
    return AxisValues{{Axis::center, 6 + yaw / 6}, {Axis::pitch, 38 - yaw / 4}, {Axis::yaw, yaw}};
  };
  for (int i = 0; i < 60; ++i) {
    yaw = -20 + i;
    now += 1.0 / 60;
    panel->livePass();
  }
  save(*panel, QStringLiteral("scroll-edited"));
}

TEST_P(SettingsWindowRender, WasdEdited) {
  auto panel = makePanel();
  panel->setWasd(true);
  panel->setStopGap(PadSides{6, 6, 3, 3});
  panel->show();
  panel->readAxes = [] {
    return AxisValues{{Axis::center, -8}, {Axis::pitch, 24}, {Axis::yaw, 4}};
  };
  panel->livePass();
  save(*panel, QStringLiteral("wasd-edited"));
}

TEST_P(SettingsWindowRender, ZoomAndGeneral) {
  auto panel = makePanel();
  panel->show();
  panel->selectTab(QStringLiteral("Zoom"));
  save(*panel, QStringLiteral("zoom"));
  panel->selectTab(QStringLiteral("General"));
  save(*panel, QStringLiteral("general"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SettingsWindowRender, ::testing::ValuesIn(looks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oskavel::test
