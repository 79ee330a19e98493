/*
 * Checks which engine is chosen from the value of ZARODODI_ENGINE and the engines the build holds.
 * One parameterized suite covers the choices, including no engine at all, and the other covers the
 * refusals with their exact messages. The PrintTo functions make failing cases readable in the
 * test output.
 */
#include "engine/EngineChoice.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace zarododi {
namespace {

// The first flag is LibreOffice, the second Excel; Neither relies on both being false by default.
constexpr BuiltEngines Both{true, true}, LibreOfficeOnly{true, false}, ExcelOnly{false, true}, Neither{};

struct ChoiceCase
{
    const char* value; // ZARODODI_ENGINE, null when unset
    BuiltEngines built;
    std::optional<EngineKind> expected;
};

// Shared by the two case printers below, which call it for the build part of their text.
void PrintTo(const BuiltEngines& built, std::ostream* out)
{
    *out << (built.libreOffice ? (built.excel ? "both engines" : "LibreOffice alone")
                               : (built.excel ? "Excel alone" : "no engine"));
}

// The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << "ZARODODI_ENGINE=" << (c.value ? c.value : "(unset)") << ", ";
    PrintTo(c.built, out);
}

class EngineChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(EngineChoiceTest, PicksTheNamedEngineOrTheBuildsDefault)
{
    const ChoiceCase& c = GetParam();
    // Compares optionals, so the case without any engine expects an empty result and not an error.
    EXPECT_EQ(ChooseEngine(c.value, c.built), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineChoiceTest,
    ::testing::Values(ChoiceCase{nullptr, Both, EngineKind::Excel}, // Excel is the default where both are built
                      ChoiceCase{"", Both, EngineKind::Excel},      // set but empty counts as unset
                      ChoiceCase{"libreoffice", Both, EngineKind::LibreOffice},
                      ChoiceCase{"LibreOffice", Both, EngineKind::LibreOffice},
                      ChoiceCase{"excel", Both, EngineKind::Excel}, ChoiceCase{"EXCEL", Both, EngineKind::Excel},
                      ChoiceCase{nullptr, LibreOfficeOnly, EngineKind::LibreOffice},
                      ChoiceCase{"libreoffice", LibreOfficeOnly, EngineKind::LibreOffice},
                      ChoiceCase{nullptr, ExcelOnly, EngineKind::Excel},
                      ChoiceCase{"excel", ExcelOnly, EngineKind::Excel}, ChoiceCase{nullptr, Neither, std::nullopt}));

// Unlike ChoiceCase, the value is never null here: an unset variable is not refused, so there is
// always a text to print.
struct RefusalCase
{
    const char* value;
    BuiltEngines built;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << "ZARODODI_ENGINE=" << c.value << ", ";
    PrintTo(c.built, out);
}

// A fixture of its own, because a suite has one parameter type.
class EngineRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(EngineRefusalTest, RefusesAValueNamingNoEngineOfTheBuild)
{
    const RefusalCase& c = GetParam();
    // The chosen engine is dropped; only the text of the raised error counts.
    EXPECT_EQ(test::ErrorText([&] { ChooseEngine(c.value, c.built); }), c.message);
}

// There are two kinds of refusal. An unknown name gives the same message whatever the build holds,
// while a known name that the build lacks gets a message pointing to the other engine. The space
// in 'libre office' already makes it unknown, although letter case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRefusalTest,
    ::testing::Values(
        RefusalCase{"word", Both, "ZARODODI_ENGINE is 'word', which names no engine: use libreoffice or excel"},
        RefusalCase{"libre office", LibreOfficeOnly,
                    "ZARODODI_ENGINE is 'libre office', which names no engine: use libreoffice or excel"},
        RefusalCase{"excel", LibreOfficeOnly,
                    "ZARODODI_ENGINE is 'excel', but this build has no Excel engine: use libreoffice"},
        RefusalCase{"libreoffice", ExcelOnly,
                    "ZARODODI_ENGINE is 'libreoffice', but this build has no LibreOffice engine: use excel"},
        RefusalCase{"excel", Neither,
                    "ZARODODI_ENGINE is 'excel', but this build has no Excel engine: use libreoffice"}));

} // namespace
} // namespace zarododi
