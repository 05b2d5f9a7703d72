/*
 * Checks the texts shown for numeric camera codes. Each test hands one conversion function and a
 * table of codes to a shared helper, which compares the results one by one. A code without a text
 * of its own comes back as its plain number, so the tables include values just outside the known
 * range and negative ones.
 */
#include "library/CameraCodes.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

struct CodeCase {
    qint64 code;
    const char* text;
};

// Takes the conversion as a function pointer. The code is printed on failure, since one call
// covers a whole table.
void expectTexts(QString (*text)(qint64), std::initializer_list<CodeCase> cases)
{
    for (const CodeCase& c : cases)
        EXPECT_EQ(text(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(CameraCodesTest, ExposureProgram)
{
    expectTexts(CameraCodes::exposureProgramText,
        { { 0, "Not defined" }, { 1, "Manual" }, { 2, "Program AE" }, { 3, "Aperture priority" },
            { 4, "Shutter priority" }, { 5, "Creative" }, { 6, "Action" }, { 7, "Portrait" },
            { 8, "Landscape" }, { 9, "9" }, { -3, "-3" }, { 1000000, "1000000" } });
}

TEST(CameraCodesTest, Metering)
{
    expectTexts(CameraCodes::meteringText,
        { { 0, "Unknown" }, { 1, "Average" }, { 2, "Center-weighted" }, { 3, "Spot" }, { 4, "Multi-spot" },
            { 5, "Pattern" }, { 6, "Partial" }, { 255, "Other" }, { 7, "7" }, { 254, "254" }, { -1, "-1" } });
}

TEST(CameraCodesTest, WhiteBalance)
{
    expectTexts(CameraCodes::whiteBalanceText, { { 0, "Auto" }, { 1, "Manual" }, { 2, "2" }, { -1, "-1" } });
}

TEST(CameraCodesTest, SensingMethod)
{
    expectTexts(CameraCodes::sensingMethodText,
        { { 1, "Not defined" }, { 2, "One-chip color area" }, { 3, "Two-chip color area" },
            { 4, "Three-chip color area" }, { 5, "Color sequential area" }, { 6, "6" }, { 7, "Trilinear" },
            { 8, "Color sequential linear" }, { 0, "0" }, { 9, "9" } });
}

TEST(CameraCodesTest, FlashBits)
{
    // The text is put together from separate bits: bit 0 is fired, bits 3 and 4 are the mode and
    // bit 6 is red-eye. For example 95 is 0x5F: bit 0 is set, both mode bits are set (auto) and
    // bit 6 is set, giving "Fired (auto) red-eye".
    expectTexts(CameraCodes::flashText,
        { { 0, "Did not fire" }, { 1, "Fired" }, { 0x19, "Fired (auto)" },
            { 0x10, "Did not fire (suppressed)" }, { 0x41, "Fired red-eye" }, { 95, "Fired (auto) red-eye" },
            { 0x09, "Fired (forced)" },
            // Return-light bits (1, 2), the function bit (5) and higher bits are ignored.
            { 0x26 | 0x100, "Did not fire" }, { 0x58, "Did not fire (auto) red-eye" } });
}

} // namespace
} // namespace vt
