/*
 * Checks the LAN scan rules: splitting the local address into a prefix and own host number,
 * correcting the scanned range, choosing which host numbers to ping, the round-trip column text,
 * and the dotted IPv4 parse and format helpers.
 */
#include "kzv/remote/lan_scan.h"
#include "platform/icmp_echo.h"

#include <gtest/gtest.h>

namespace {

// Invalid input gives an empty basis and -1 as the own number, the value HostNumbersToScan below
// takes as having no own number to skip.
TEST(LanScanRules, LocalAddressGivesBasisAndOwnNumber)
{
    struct Case
    {
        const char *local;
        bool valid;
        const char *basis;
        int own;
    } cases[] = {
        {"192.168.0.20", true, "192.168.0.", 20},
        {"10.1.2.254", true, "10.1.2.", 254},
        {"", false, "", -1},
        {"0.1.2.3", false, "", -1},        // does not begin with a non-zero number
        {"fe80::1", false, "", -1},
        {"192.168.0", false, "", -1},      // no dotted IPv4 address
        {"192.168.0.1.5", false, "", -1},
    };
    for (const Case &c : cases) {
        const LocalAddressParts p = SplitLocalAddress(c.local);
        EXPECT_EQ(p.valid, c.valid) << c.local;
        EXPECT_EQ(p.basis, c.basis) << c.local;
        EXPECT_EQ(p.ownHostNumber, c.own) << c.local;
    }
}

// The cases fit raising the start to 1 and lowering the end to 254 before a reversed pair is
// swapped. So 300..400 becomes 300..254 and then 254..300, and -5..0 becomes 1..0 and then 0..1.
TEST(LanScanRules, RangeIsCorrectedAndSwapped)
{
    struct Case
    {
        int from, to, wantFrom, wantTo;
    } cases[] = {
        {0, 300, 1, 254}, {1, 254, 1, 254}, {200, 100, 100, 200}, {-5, 0, 0, 1}, {300, 400, 254, 300},
    };
    for (const Case &c : cases) {
        const ScanRange r = CorrectedRange(c.from, c.to);
        EXPECT_EQ(r.from, c.wantFrom) << c.from << ".." << c.to;
        EXPECT_EQ(r.to, c.wantTo) << c.from << ".." << c.to;
    }
}

// From 1..254 with own number 20, dropping 20 and 127 leaves 252 numbers.
TEST(LanScanRules, OwnNumberAnd127AreNeverPinged)
{
    EXPECT_EQ(HostNumbersToScan({125, 129}, 126), QList<int>({125, 128, 129}));
    EXPECT_EQ(HostNumbersToScan({1, 3}, -1), QList<int>({1, 2, 3}));
    const QList<int> all = HostNumbersToScan({1, 254}, 20);
    EXPECT_EQ(all.size(), 252);
    EXPECT_FALSE(all.contains(20));
    EXPECT_FALSE(all.contains(127));
}

TEST(LanScanRules, RoundTripColumn)
{
    EXPECT_EQ(RoundTripText(0), "<1");
    // Negative times show as <1 just like zero.
    EXPECT_EQ(RoundTripText(-3), "<1");
    EXPECT_EQ(RoundTripText(12), "12");
}

// The first octet lands in the top byte. 0 is also the failure value for empty, short,
// out-of-range or trailing-garbage text.
TEST(LanScanRules, DottedAddresses)
{
    EXPECT_EQ(platform::ParseIPv4("127.0.0.2"), 0x7f000002u);
    EXPECT_EQ(platform::FormatIPv4(0xc0a800afu), "192.168.0.175");
    for (const char *bad : {"", "corvion", "1.2.3", "256.1.1.1", "1.2.3.4x"})
        EXPECT_EQ(platform::ParseIPv4(bad), 0u) << bad;
}

} // namespace
