/*
 * Tests the race driver display. RaceTimeText formats seconds as minutes, seconds and
 * milliseconds. RaceDriverLayout scales a 682 by 54 design to a given width, rounding each child
 * rect and font size. TRaceDriver shows its properties in child widgets indexed by the same enum
 * as the layout rects, and lays them out again on resize.
 */
#include "kzv/components/race_driver.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(RaceDriver, TimeTexts)
{
    // Minutes are not capped at 59: 3725.25 s is 62 min 5.25 s, and 6000 s prints as 100:00.000.
    const std::pair<double, const char *> cases[] = {
        {0, "00:00.000"}, {75.5, "01:15.500"}, {3725.25, "62:05.250"}, {59.999, "00:59.999"}, {6000, "100:00.000"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(RaceTimeText(seconds), text) << seconds;
}

TEST(RaceDriver, LayoutScalesFromTheDesignSize)
{
    // 1364 is twice the design width of 682, so the height doubles from 54 to 108 and each rect
    // and font size doubles too.
    const RaceLayout doubled = RaceDriverLayout(1364, true);
    EXPECT_EQ(doubled.size, QSize(1364, 108)) << "whole-pixel height rule";
    EXPECT_TRUE(doubled.scaled);
    EXPECT_EQ(doubled.rects[RaceNumberPanel], QRect(16, 14, 80, 80));
    EXPECT_EQ(doubled.rects[RaceLapsPanel], QRect(1148, 10, 204, 92));
    EXPECT_EQ(doubled.rects[RaceSpeed2], QRect(232, 44, 160, 44));
    EXPECT_EQ(doubled.fontSizes[RaceNumberPanel], 52);
    EXPECT_EQ(doubled.fontSizes[RaceNameLabel], 40);
    EXPECT_EQ(doubled.fontSizes[RaceTimePanel], 0);

    const RaceLayout same = RaceDriverLayout(682, true);
    EXPECT_EQ(same.size, QSize(682, 54));
    EXPECT_EQ(same.rects[RaceGreenLamp], QRect(334, 16, 24, 24));

    // At half width (341) the height is 27 and font sizes halve, so RaceTime1 gets 8.
    const RaceLayout half = RaceDriverLayout(341, true);
    EXPECT_EQ(half.size, QSize(341, 27));
    EXPECT_EQ(half.rects[RaceNameLabel], QRect(31, 5, 101, 16));
    EXPECT_EQ(half.fontSizes[RaceTime1], 8);

    // With scaling off the requested width is ignored and the design size comes back.
    const RaceLayout fixed = RaceDriverLayout(1000, false);
    EXPECT_EQ(fixed.size, QSize(682, 54));
    EXPECT_FALSE(fixed.scaled);
}

TEST(RaceDriver, ComponentShowsItsPropertiesAndSnapsBackWithoutAutoSize)
{
    TRaceDriver driver;
    EXPECT_EQ(driver.size(), QSize(682, 54));
    EXPECT_EQ(driver.child(RaceNumberPanel)->text(), "1");
    EXPECT_EQ(driver.child(RaceNameLabel)->text(), "Driver");
    driver.SetTime(75.5);
    driver.SetSpeedBest(123.45);
    driver.SetLaps(12);
    EXPECT_EQ(driver.child(RaceTime1)->text(), "01:15.500");
    EXPECT_EQ(driver.child(RaceSpeed2)->text(), "123.5");
    EXPECT_EQ(driver.child(RaceLapsPanel)->text(), "12");
    driver.SetIsFirst(false);
    EXPECT_TRUE(driver.childWidget(RaceRedLamp)->isHidden());

    driver.show(); // a hidden widget gets its resize events only when shown
    driver.resize(1364, 54);
    // Asking for 1364 by 54 still yields a height of 108, because the width alone decides the
    // height.
    EXPECT_EQ(driver.size(), QSize(1364, 108));
    EXPECT_EQ(driver.childWidget(RaceTimePanel)->geometry(), QRect(736, 10, 400, 92));
    // With AutoSize off, any resize snaps back to the design size.
    driver.SetAutoSize(false);
    driver.resize(900, 200);
    EXPECT_EQ(driver.size(), QSize(682, 54));
}
