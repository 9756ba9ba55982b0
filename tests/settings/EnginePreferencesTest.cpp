/*
 * Checks how stored preference keys become an Engine's mode, speed factor and settings. Each case
 * fills an empty in-memory store, EnginePreferences::apply copies it onto a new Engine, and the
 * case then inspects that Engine. The cases cover defaults, values of the wrong kind or out of
 * range, and ramp keys that fall back on one another. Before apply runs, the loop changes two
 * settings, to show that one is overwritten and the other left alone.
 */
#include "settings/EnginePreferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

// store writes the keys and check reads the engine after apply; name labels the case in a failure.
struct PreferenceCase {
  const char* name;
  std::function<void(MemoryDefaults&)> store;
  std::function<void(const Engine&)> check;
};

TEST(EnginePreferences, KeysBecomeTheEnginesModeSpeedAndSettings) {
  const PreferenceCase cases[] = {
      {"nothing stored", [](MemoryDefaults&) {},
       [](const Engine& e) {
         EXPECT_EQ(e.mode(), Mode::scroll);
         EXPECT_EQ(e.speedFactor, 1.0);
         // True holds only while the key is absent. A stored value of another kind, such as the
         // text "YES" below, reads as false and does not fall back to this default.
         EXPECT_TRUE(e.settings.reverseScroll);
         EXPECT_FALSE(e.settings.sideSki);
         EXPECT_FALSE(e.settings.skiReversed);
         EXPECT_FALSE(e.settings.zoomWithScroll);
         // Zoom stays off when zoomDisabled is absent. Only a stored false turns it on, so absent
         // and false are different here.
         EXPECT_FALSE(e.settings.zoomEnabled);
         EXPECT_EQ(e.settings.scrollEdgeY, (ScrollEdge{30, 22}));
         EXPECT_EQ(e.settings.scrollEdgeX, (ScrollEdge{10, 10}));
         EXPECT_EQ(e.settings.rotateEdge, (ScrollEdge{35, 35}));
         EXPECT_EQ(e.settings.scrollRampY, (ScrollEdge{15, 15}));
         EXPECT_EQ(e.settings.scrollRampX, (ScrollEdge{10, 10}));
         EXPECT_EQ(e.settings.rotateRamp, (ScrollEdge{15, 15}));
         EXPECT_TRUE(e.settings.hardStop);
         EXPECT_EQ(e.settings.stopForward, 6);
         EXPECT_EQ(e.settings.stopBack, 6);
         EXPECT_EQ(e.settings.stopRight, 3);
         EXPECT_EQ(e.settings.stopLeft, 3);
       }},
      {"zoomDisabled false turns zoom on", [](MemoryDefaults& d) { d.set("zoomDisabled", false); },
       [](const Engine& e) { EXPECT_TRUE(e.settings.zoomEnabled); }},
      {"zoomDisabled true keeps zoom off", [](MemoryDefaults& d) { d.set("zoomDisabled", true); },
       [](const Engine& e) { EXPECT_FALSE(e.settings.zoomEnabled); }},
      {"speed 0 is 1", [](MemoryDefaults& d) { d.set("speed", 0.0); },
       [](const Engine& e) { EXPECT_EQ(e.speedFactor, 1.0); }},
      {"speed -1 is 1", [](MemoryDefaults& d) { d.set("speed", -1.0); },
       [](const Engine& e) { EXPECT_EQ(e.speedFactor, 1.0); }},
      {"speed 1.5", [](MemoryDefaults& d) { d.set("speed", 1.5); },
       [](const Engine& e) { EXPECT_EQ(e.speedFactor, 1.5); }},
      {"speed as text is 1", [](MemoryDefaults& d) { d.set("speed", std::string("2")); },
       [](const Engine& e) { EXPECT_EQ(e.speedFactor, 1.0); }},
      {"mode Mouse", [](MemoryDefaults& d) { d.set("mode", std::string("Mouse")); },
       [](const Engine& e) { EXPECT_EQ(e.mode(), Mode::mouse); }},
      {"mode in other letter case is scroll",
       [](MemoryDefaults& d) { d.set("mode", std::string("mouse")); },
       [](const Engine& e) { EXPECT_EQ(e.mode(), Mode::scroll); }},
      {"reverseScroll off", [](MemoryDefaults& d) { d.set("reverseScroll", false); },
       [](const Engine& e) { EXPECT_FALSE(e.settings.reverseScroll); }},
      {"reverseScroll of another kind reads false",
       [](MemoryDefaults& d) { d.set("reverseScroll", std::string("YES")); },
       [](const Engine& e) { EXPECT_FALSE(e.settings.reverseScroll); }},
      {"side mode",
       [](MemoryDefaults& d) {
         d.set("sideSki", true);
         d.set("skiReversed", true);
         // An integer 1 counts as true for a flag, unlike a text.
         d.set("zoomWithScroll", int64_t{1});
       },
       [](const Engine& e) {
         EXPECT_TRUE(e.settings.sideSki);
         EXPECT_TRUE(e.settings.skiReversed);
         EXPECT_TRUE(e.settings.zoomWithScroll);
       }},
      {"edgeRamp fills both ramps without their own keys",
       [](MemoryDefaults& d) { d.set("edgeRamp", 20.0); },
       [](const Engine& e) {
         // edgeRamp reaches the forward, back and rotate ramps. The sideways scroll ramp has its
         // own key, edgeRampTurn, and is not checked here.
         EXPECT_EQ(e.settings.scrollRampY, (ScrollEdge{20, 20}));
         EXPECT_EQ(e.settings.rotateRamp, (ScrollEdge{20, 20}));
       }},
      {"edgeRampBack overrides the fallback for the back ramp only",
       [](MemoryDefaults& d) {
         d.set("edgeRamp", 20.0);
         d.set("edgeRampBack", 12.0);
       },
       [](const Engine& e) {
         // The forward half still comes from edgeRamp; the back key replaces its own half alone.
         EXPECT_EQ(e.settings.scrollRampY, (ScrollEdge{20, 12}));
         EXPECT_EQ(e.settings.rotateRamp, (ScrollEdge{20, 20}));
       }},
      {"edgeRampTurn fills both halves", [](MemoryDefaults& d) { d.set("edgeRampTurn", 8.0); },
       [](const Engine& e) {
         EXPECT_EQ(e.settings.scrollRampX, (ScrollEdge{8, 8}));
       }},
      {"every edge key lands in its field",
       [](MemoryDefaults& d) {
         // The order matters: keys receive 40, 41 and so on up to 49, and the checks below rely on
         // these positions. As all the values differ, two swapped keys would show.
         const char* const keys[] = {
             "edgeForward",  "edgeBack",     "edgeRight",     "edgeLeft",     "edgeRamp",
             "edgeRampBack", "edgeRampSide", "edgeTurnRight", "edgeTurnLeft", "edgeRampTurn"};
         double value = 40;
         for (const char* key : keys) {
           d.set(key, value++);
         }
       },
       [](const Engine& e) {
         EXPECT_EQ(e.settings.scrollEdgeY, (ScrollEdge{40, 41}));
         // edgeRight and edgeLeft feed the rotate edges, while edgeTurnRight and edgeTurnLeft feed
         // the sideways scroll edges. Exchanging the two pairs would be an easy mistake.
         EXPECT_EQ(e.settings.rotateEdge, (ScrollEdge{42, 43}));
         EXPECT_EQ(e.settings.scrollRampY, (ScrollEdge{44, 45}));
         // edgeRampSide is one key for both halves, so 46 appears twice, as 49 does for
         // edgeRampTurn.
         EXPECT_EQ(e.settings.rotateRamp, (ScrollEdge{46, 46}));
         EXPECT_EQ(e.settings.scrollEdgeX, (ScrollEdge{47, 48}));
         EXPECT_EQ(e.settings.scrollRampX, (ScrollEdge{49, 49}));
       }},
      {"a non-finite edge counts as absent",
       [](MemoryDefaults& d) { d.set("edgeForward", std::numeric_limits<double>::infinity()); },
       [](const Engine& e) { EXPECT_EQ(e.settings.scrollEdgeY.positive, 30); }},
      {"stop gaps",
       [](MemoryDefaults& d) {
         d.set("stopForward", 2.0);
         // Zero is below the least sideways gap, so it is raised to 1 and not replaced by the
         // default of 3.
         d.set("stopLeft", 0.0);
       },
       [](const Engine& e) {
         EXPECT_EQ(e.settings.stopForward, 2);
         EXPECT_EQ(e.settings.stopBack, 6);
         EXPECT_EQ(e.settings.stopRight, 3);
         EXPECT_EQ(e.settings.stopLeft, 1) << "no side gap is less than the pad's least";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store and a new engine for each case, so no key or setting carries over.
    MemoryDefaults defaults;
    c.store(defaults);
    Engine engine;
    // Set to false first, so that the check after apply proves that apply itself turns the hard
    // stop on.
    engine.settings.hardStop = false;
    engine.settings.scrollSpeed = 900;  // no key names it: kept
    EnginePreferences::apply(defaults, engine);
    c.check(engine);
    EXPECT_EQ(engine.settings.scrollSpeed, 900);
    EXPECT_TRUE(engine.settings.hardStop);
  }
}

}  // namespace
}  // namespace oskavel
