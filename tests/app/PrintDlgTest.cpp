/*
 * Checks three static helpers of the print dialog without opening it: whether a stored device mode
 * block can be used, which printer is selected at the start, and how the scale is limited.
 * StoredMode builds the blocks, which the first test then damages case by case.
 */
#include "app/print/PrintDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A stored device mode block: the header, nExtra driver bytes, and the
// block size given to the check (nStoredSize, 0 for exactly the block).
std::vector<BYTE> StoredMode(LPCWSTR pszName, WORD nExtra)
{
    std::vector<BYTE> block(sizeof(DEVMODEW) + nExtra, 0);
    DEVMODEW mode = {};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmDriverExtra = nExtra;
    // Copies at most CCHDEVICENAME characters, which is 32. A longer name fills the field without
    // a terminator, as in the last case of the table below.
    wcsncpy(mode.dmDeviceName, pszName, CCHDEVICENAME);
    std::memcpy(block.data(), &mode, sizeof(mode));
    return block;
}
} // namespace

// A stored block is used only when it is whole and names the printer.
TEST(PrintDlgTest, StoredDeviceModeIsUsedOnlyWhenWholeAndForThePrinter)
{
    struct Case
    {
        const char* what;
        LPCWSTR pszStoredName;
        WORD nExtra;
        int nCut;           // bytes missing from the stored block
        WORD nClaimedExtra; // written over dmDriverExtra when not 0
        LPCWSTR pszPrinter;
        bool bUsed;
    };
    // The cut block is 8 bytes shorter than its header and 16 driver bytes call for, and the one
    // claiming 4000 driver bytes holds only 16. The long name is refused although both names are
    // the same, because the field keeps just its first 32 characters.
    const Case cases[] = {
        {"whole, same printer", L"QM_PDF", 16, 0, 0, L"QM_PDF", true},
        {"other printer", L"Office", 16, 0, 0, L"QM_PDF", false},
        {"cut short", L"QM_PDF", 16, 8, 0, L"QM_PDF", false},
        {"driver part larger than the block", L"QM_PDF", 16, 0, 4000, L"QM_PDF", false},
        {"name longer than the field", L"A printer with a very long name that goes on", 0, 0, 0,
         L"A printer with a very long name that goes on", false},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> block = StoredMode(c.pszStoredName, c.nExtra);
        if (c.nClaimedExtra != 0)
        {
            reinterpret_cast<DEVMODEW*>(block.data())->dmDriverExtra = c.nClaimedExtra;
        }
        block.resize(block.size() - static_cast<size_t>(c.nCut));
        DEVMODEW* pMode = CPrintDlg::UsableStoredDevMode(block.data(), block.size(), c.pszPrinter);
        EXPECT_EQ(c.bUsed, pMode != nullptr) << c.what;
        if (pMode != nullptr)
        {
            EXPECT_EQ(0, std::memcmp(pMode, block.data(), block.size())) << c.what;
        }
        // The result is a separate allocation that the caller releases with free, which also
        // accepts the null of a refused block.
        free(pMode);
    }
    EXPECT_EQ(nullptr, CPrintDlg::UsableStoredDevMode(nullptr, 0, L"QM_PDF"));
}

TEST(PrintDlgTest, ChoosesStoredThenDefaultThenFirstPrinter)
{
    const std::vector<PrinterEntry> printers = {
        {L"d", L"Office", L"p", L""}, {L"d", L"QM_PDF", L"p", L""}, {L"d", L"Lab", L"p", L""}};
    struct Case
    {
        LPCWSTR pszStored;
        LPCWSTR pszDefault;
        int nChosen;
    };
    // The stored name wins if it is in the list, then the default, then index 0. "Gone" with the
    // default QM_PDF gives 1; with no default it gives 0.
    const Case cases[] = {
        {L"Lab", L"QM_PDF", 2},
        {L"Gone", L"QM_PDF", 1},
        {L"Gone", L"", 0},
        {L"", L"Also gone", 0},
        {L"lab", L"", 0}, // exact comparison
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nChosen, CPrintDlg::ChoosePrinter(printers, c.pszStored, c.pszDefault)) << c.pszStored;
    }
}

TEST(PrintDlgTest, ScaleIsClampedToItsRange)
{
    // Each pair is an input and its expected result. The limits 30 and 300 are themselves allowed,
    // and -5 is raised to 30 like any other value that is too small.
    const int cases[][2] = {{10, 30}, {1000, 300}, {30, 30}, {300, 300}, {75, 75}, {-5, 30}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c[1], CPrintDlg::ClampScale(c[0])) << c[0];
    }
}
