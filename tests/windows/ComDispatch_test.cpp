/*
 * Drives one COM object through the DispatchPtr wrapper and compares both what the caller gets and
 * what the object was sent. The fixture's Probe answers get, put and call, while its journal keeps
 * each name lookup and each invocation, so a test acts through the wrapper and then reads the
 * journal. Values the probe should return, or failures it should throw, are set on it before the
 * call. When a fixture test ends, the count of live fake objects must be back at zero, which turns
 * a forgotten release into a failure.
 */
#include "engines/com/ComDispatch.h"

#include "FakeDispatch.h"
#include "core/Error.h"
#include "engines/com/ComEngine.h"
#include "engines/com/ExcelEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <oleauto.h>

#include <functional>
#include <thread>

using namespace zarododi;
using namespace zarododi::fake;
using testing::ElementsAre;

namespace {

// An object with one of each kind of member: Value (a property), Echo (a method that returns its argument),
// Give (a read that returns whatever the test sets) and Fail (a method that fails as the test says).
class Probe : public FakeDispatch
{
public:
    explicit Probe(Journal& journal) : FakeDispatch("Probe", {"Value", "Echo", "Give", "Fail"}, journal)
    {
        // VariantClear and VariantCopy look at the old type of their target, so both fields must
        // be valid empty variants before the first use.
        VariantInit(&value_);
        VariantInit(&given_);
    }
    ~Probe() override
    {
        VariantClear(&value_);
        VariantClear(&given_);
    }

    // The value Give returns; the probe takes it over.
    void give(const VARIANT& value)
    {
        // The old value is freed first, then the new one is taken over bit by bit without a copy.
        // The caller must therefore not clear what it passed, nor pass the same string, array or
        // object twice.
        VariantClear(&given_);
        given_ = value;
    }
    // Thrown by Fail as a copy, so it has to be set before the call and stays in force for later
    // ones.
    Failure failure;

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        if (member == "Value") {
            // The put is tested first, and whatever is left must pass RequireRead, so Value cannot
            // be invoked as a plain method.
            if (flags & DISPATCH_PROPERTYPUT) {
                RequireCount(args, 1);
                VariantClear(&value_);
                // A deep copy, because the arguments belong to the caller and may be gone once the
                // call returns.
                VariantCopy(&value_, const_cast<VARIANT*>(&args.value(0)));
            } else {
                RequireRead(flags);
                RequireCount(args, 0);
                VariantCopy(&result, &value_);
            }
        } else if (member == "Echo") {
            RequireMethod(flags);
            RequireCount(args, 1);
            VariantCopy(&result, const_cast<VARIANT*>(&args.value(0)));
        } else if (member == "Give") {
            RequireRead(flags);
            VariantCopy(&result, &given_);
        } else {
            // Ids exist only for the four names given to the constructor, so the remaining case is
            // Fail.
            throw failure;
        }
    }

private:
    VARIANT value_;
    VARIANT given_;
};

// Owns the probe through object alone; probe_ is a plain pointer for setting it up and is valid as
// long as object holds its reference. The journal is declared before object and so outlives it,
// which the probe's reference to the journal requires.
class ComDispatchTest : public testing::Test
{
protected:
    ComDispatchTest()
    {
        com::EnsureComInitialized();
        probe_ = new Probe(journal);
        // The wrapper takes over the reference the new probe starts with; an extra one would show
        // up in the destructor's count.
        object = com::AdoptDispatch(probe_);
    }
    ~ComDispatchTest() override
    {
        // Members are destroyed only after this body has run, so the reference must be dropped by
        // hand before the objects are counted.
        object.reset();
        EXPECT_EQ(LiveObjects(), 0) << "a reference was not released";
    }

    Probe& probe() { return *probe_; }

    Journal journal;
    DispatchPtr object;

private:
    Probe* probe_;
};

// Turns an expected Error into its text for a plain comparison. Another kind of exception passes
// through and fails the test, and an action that succeeds gives a text that no expectation
// matches.
std::string failureText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

// Builds a variant for Probe::give. It is returned bit by bit, so a string or object that fill
// puts in moves to the caller, who must hand it on or clear it.
VARIANT typed(VARTYPE type, const std::function<void(VARIANT&)>& fill)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    fill(value);
    return value;
}

} // namespace

// Three accesses give three lookups, each with the spelling the caller used, so ids are not
// remembered between calls. The fake ignores case, which is why all three spellings reach the same
// member.
TEST_F(ComDispatchTest, LooksEveryNameUpAtEveryCallWithLocaleZero)
{
    object->put("Value", Variant(3));
    EXPECT_EQ(object->get("value"), Variant(3));
    EXPECT_EQ(object->get("VALUE"), Variant(3));
    EXPECT_THAT(journal.lookups, ElementsAre("Value", "value", "VALUE"));
    ASSERT_EQ(journal.calls.size(), 3u);
    for (const auto& call : journal.calls)
        EXPECT_EQ(call.locale, 0u) << call.text();
}

TEST_F(ComDispatchTest, ReadsCallsAndWritesTakeTheirOwnInvokeForms)
{
    object->put("Value", Variant(true));
    object->put("Value", Variant("Größe ✓"));
    EXPECT_EQ(object->get("Value"), Variant("Größe ✓"));
    EXPECT_EQ(object->call("Echo", {Variant(2.5)}), Variant(2.5));
    // A write's value is the named argument DISPID_PROPERTYPUT: by value, a string by reference.
    EXPECT_THAT(journal.callTexts(), ElementsAre("Probe.Value P BOOL=True", "Probe.Value P &BSTR='Größe ✓'",
                                                 "Probe.Value G", "Probe.Echo M &VARIANT:R8=2.5"));
    // Entry 0 is the first put, with its value as the one named argument; entry 2 is the read,
    // which names none.
    EXPECT_EQ(journal.calls[0].namedArguments, 1u);
    EXPECT_EQ(journal.calls[2].namedArguments, 0u);
}

// Strings travel as a direct reference to a BSTR, the other kinds as a reference to a variant.
// Echo sends the value back, so each row checks both directions of the conversion.
TEST_F(ComDispatchTest, PassesEveryArgumentByReferenceAndReadsTheResultBack)
{
    struct Case
    {
        Variant value;
        const char* form;
    };
    const Case cases[] = {
        {Variant(7), "&VARIANT:I4=7"},
        {Variant(-2.25), "&VARIANT:R8=-2.25"},
        {Variant(false), "&VARIANT:BOOL=False"},
        {Variant("a, \"b\" – ü"), "&BSTR='a, \"b\" – ü'"},
        {Variant(""), "&BSTR=''"},
        {Variant::omitted(), "&VARIANT:ERROR=missing"},
        {Variant(), "&VARIANT:EMPTY=empty"},
    };
    for (const auto& c : cases) {
        // The fixture's journal runs on from row to row and must be emptied for the count of one
        // to hold.
        journal.calls.clear();
        EXPECT_EQ(object->call("Echo", {c.value}), c.value) << c.form;
        ASSERT_EQ(journal.calls.size(), 1u);
        EXPECT_THAT(journal.calls[0].arguments, ElementsAre(c.form));
    }
}

// Narrow integers widen to a plain number, NULL and EMPTY both become the empty Variant, and a
// missing-argument error becomes the omitted one. 4000000000 is above 2147483647, the largest
// Int32, so it is expected as a double.
TEST_F(ComDispatchTest, ConvertsWhatTheServerReturns)
{
    struct Case
    {
        const char* name;
        VARIANT value;
        Variant expected;
    };
    CY cents{};
    // CY counts in ten-thousandths: 125000 / 10000 = 12.5.
    cents.int64 = 125000; // 12.5
    const Case cases[] = {
        {"I2", typed(VT_I2, [](VARIANT& v) { v.iVal = -5; }), Variant(-5)},
        {"UI1", typed(VT_UI1, [](VARIANT& v) { v.bVal = 200; }), Variant(200)},
        {"UI4 beyond Int32", typed(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }), Variant(4e9)},
        {"I8 small", typed(VT_I8, [](VARIANT& v) { v.llVal = -7; }), Variant(-7)},
        {"R4", typed(VT_R4, [](VARIANT& v) { v.fltVal = 1.5f; }), Variant(1.5)},
        {"CY", typed(VT_CY, [&](VARIANT& v) { v.cyVal = cents; }), Variant(12.5)},
        {"BOOL", typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), Variant(true)},
        {"NULL", typed(VT_NULL, [](VARIANT&) {}), Variant()},
        {"EMPTY", typed(VT_EMPTY, [](VARIANT&) {}), Variant()},
        {"missing", typed(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_PARAMNOTFOUND; }), Variant::omitted()},
        {"BSTR", typed(VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(L"Zürich\r\nBern"); }),
         Variant("Zürich\r\nBern")},
    };
    for (const auto& c : cases) {
        // The probe now owns the row's value and frees it at the next give or in its destructor,
        // so the table itself clears nothing.
        probe().give(c.value);
        EXPECT_EQ(object->get("Give"), c.expected) << c.name;
    }

    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    // An array has no counterpart in Variant, so the read must fail instead of returning something
    // empty.
    probe().give(array);
    EXPECT_EQ(failureText([&] { object->get("Give"); }), "Type mismatch");
}

TEST_F(ComDispatchTest, ObjectsTravelBothWays)
{
    Journal otherJournal;
    // Its journal is declared before it and before received, so the object is gone by the time
    // that journal is destroyed.
    auto* other = new Probe(otherJournal);
    VARIANT returned;
    VariantInit(&returned);
    returned.vt = VT_DISPATCH;
    returned.pdispVal = other; // the probe holds the only reference now
    probe().give(returned);

    const DispatchPtr received = object->get("Give").toObject();
    EXPECT_EQ(com::DispatchOf(received), static_cast<IDispatch*>(other));
    received->put("Value", Variant(11));
    EXPECT_EQ(received->get("Value"), Variant(11));
    // The pointer comparison shows that the same object comes back from Echo, not a wrapper around
    // it.
    EXPECT_EQ(com::DispatchOf(object->call("Echo", {Variant(received)}).toObject()), static_cast<IDispatch*>(other));

    // Replacing the given value also drops the probe's reference to the other object, leaving
    // received as its last holder. A null object pointer can be read, and the failure comes when
    // it is asked for as an object.
    probe().give(typed(VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }));
    EXPECT_EQ(failureText([&] { object->get("Give").toObject(); }), "Object required");
}

TEST_F(ComDispatchTest, NamesTheObjectLacksAreNotSupported)
{
    EXPECT_EQ(failureText([&] { object->get("Frobnicate"); }),
              "Method 'Frobnicate' not supported by automation object");
    EXPECT_EQ(failureText([&] { object->put("Frobnicate", Variant(1)); }),
              "Method 'Frobnicate' not supported by automation object");
    EXPECT_EQ(failureText([&] { object->call("Frobnicate", {Variant("x")}); }),
              "Method 'Frobnicate' not supported by automation object");
    // The lookup fails first, so Invoke is never reached and no call is recorded.
    EXPECT_TRUE(journal.calls.empty());
}

// Each Failure lists the code, the description, whether it is reported as an exception, and
// whether the description is filled in on demand. The text is looked for in that order:
// description, then the system's text for the code, then the code in hexadecimal. A description of
// " ... " trims down to nothing and so counts as none.
TEST_F(ComDispatchTest, FailuresCarryTheServersTextOrTheSystemsOrTheCode)
{
    struct Case
    {
        Failure failure;
        const char* text;
    };
    const Case cases[] = {
        // The server's description loses its trailing blanks, line breaks and full stops, not inner ones.
        {{static_cast<HRESULT>(0x800A03EC), L"Cannot open 'a.b.xls'. Try again .  . \r\n", true, false},
         "Cannot open 'a.b.xls'. Try again"},
        {{static_cast<HRESULT>(0x800A03EC), L"", true, true}, "Filled in later"},
        // No description: the text of the code the server gave.
        {{E_NOTIMPL, L"", true, false}, "Not implemented"},
        {{E_NOTIMPL, L" ... ", true, false}, "Not implemented"},
        // A plain failure of Invoke: the system's text of it, else the code.
        {{E_NOTIMPL, L"", false, false}, "Not implemented"},
        {{static_cast<HRESULT>(0xA0001234), L"", false, false}, "OLE error a0001234"},
        {{static_cast<HRESULT>(0xA0001234), L"", true, false}, "OLE error a0001234"},
    };
    for (const auto& c : cases) {
        probe().failure = c.failure;
        EXPECT_EQ(failureText([&] { object->call("Fail"); }), c.text);
    }
}

TEST(ComCreation, AnUnregisteredProgIdFailsWithTheSystemsTextAndTheProgId)
{
    // The creator runs when a session is started, not here, so the failure appears inside
    // creationText and can be provoked again on another thread.
    const auto office = com::MakeExcel(
        [](const std::string&) -> IDispatch* { return com::CreateComObject("Zarododi.NoSuchApplication"); });
    const auto creationText = [&] { return failureText([&] { office->start(); }); };
    // Windows has a text for CO_E_CLASSSTRING, Wine has none.
    const auto expected =
        testing::AnyOf("Microsoft Excel not found: Invalid class string, ProgID: \"Zarododi.NoSuchApplication\"",
                       "Microsoft Excel not found: OLE error 800401f3, ProgID: \"Zarododi.NoSuchApplication\"");
    EXPECT_THAT(creationText(), expected);

    // COM is started on a thread by its first creation: the failure is the same there, not "not initialised".
    std::string onThread;
    std::thread worker([&] { onThread = creationText(); });
    // The text may be read only after the join, which also ensures that the thread has finished
    // writing it.
    worker.join();
    EXPECT_THAT(onThread, expected);
}
