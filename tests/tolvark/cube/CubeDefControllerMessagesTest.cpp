// The cube-definition controller's own errors: each message with its insert and its HRESULT
// (0x80040000 + the message id), a negative level, a level without a field, null arguments and
// a controller without a cube. A refused call changes nothing and fires nothing.
#include <functional>

#include "tests/tolvark/cube/CubeDefTestSupport.h"

namespace cubedeftest {
namespace {

// Makes calls the controller must refuse and checks the code, the error text and that the cube
// stays as it was. SetUp adds two measures and two text dimensions through the controller, and
// then Bare directly through the model. Ghost and Nowhere have names but never enter the cube, so
// the controller can name them in a message while failing to find them. SetUp ends by dropping its
// own events, so an event seen later would come from a refused call.
class CubeDefControllerMessagesTest : public CubeDefControllerTest {
protected:
    void SetUp() override
    {
        // The base class gives the controller its cube, which the calls below need.
        CubeDefControllerTest::SetUp();
        addMeasure(databaseField(u"Qty").get());
        addMeasure(databaseField(u"Price").get());
        addDimension(databaseField(u"Region", textKind));
        addDimension(databaseField(u"City", textKind));
        // Goes in through the model because AddDimensionByField would give it a hierarchy with the
        // field's level, and message 16937 needs a dimension without one.
        bare_ = create<cube::ICubeDimension>(CLSID_CubeDimension);
        ASSERT_EQ(bare_->put_Name(ComBstr(u"Bare").get()), S_OK);
        ASSERT_EQ(dimensionsOf(cube_.get())->Add(bare_.get()), S_OK);
        ghostMeasure_ = create<cube::ICubeMeasure>(CLSID_CubeMeasure);
        // The name is what the message quotes, so it is set even though the measure is never
        // added.
        ASSERT_EQ(ghostMeasure_->put_Name(ComBstr(u"Ghost").get()), S_OK);
        ghostDimension_ = create<cube::ICubeDimension>(CLSID_CubeDimension);
        ASSERT_EQ(ghostDimension_->put_Name(ComBstr(u"Nowhere").get()), S_OK);
        takeEvents();
    }

    ComPtr<cube::ICubeDimension> bare_;  // in the cube, without a hierarchy
    ComPtr<cube::ICubeMeasure> ghostMeasure_;
    ComPtr<cube::ICubeDimension> ghostDimension_;
};

struct MessageCase {
    const char* what;
    UINT messageId;
    // A closure, so that the call runs in the loop, inside its own trace and just before its error
    // text is read, and not while the table is being built.
    std::function<HRESULT()> run;
    const char* text;
};

TEST_F(CubeDefControllerMessagesTest, EachRefusalCarriesItsMessageInsertAndCode)
{
    LONG index = -1;
    // Fetches the dimension anew for each case. The closures below hold this lambda and index by
    // reference, so they must run before the test returns.
    const auto region = [&] { return dimensionAt(0); };
    // Region has the single level 0, so 1 is the first index past the end and -1 lies before the
    // start. Names clash without regard to case, and the message quotes the name as the caller
    // wrote it: "SUM OF PRICE" collides with "Sum of Price". Nowhere has no hierarchy either, yet
    // it gives 16935 and not 16937, so membership in the cube is checked before the hierarchy.
    // Maximum is refused although it has a name, while 42 has none and is quoted as "Unknown".
    const MessageCase cases[] = {
        {"a parameter as a measure", 16932,
         [&] { return controller_->AddMeasure(plainField(u"Rate").get(), qxSummarySum, &index); },
         "The field \"Rate\" cannot be used as a measure."},
        {"a binary field as a measure", 16932,
         [&] { return controller_->AddMeasure(databaseField(u"Blob", 14).get(), qxSummaryCount, &index); },
         "The field \"Blob\" cannot be used as a measure."},
        {"renaming a measure of another cube", 16933,
         [&] { return controller_->ModifyMeasureName(ghostMeasure_.get(), ComBstr(u"X").get()); },
         "The measure \"Ghost\" does not exist in the cube."},
        {"changing a measure of another cube", 16933,
         [&] { return controller_->ModifyMeasureOperation(ghostMeasure_.get(), qxSummaryCount); },
         "The measure \"Ghost\" does not exist in the cube."},
        {"a parameter as a dimension", 16934,
         [&] { return controller_->AddDimensionByField(plainField(u"Rate").get(), &index); },
         "The field \"Rate\" cannot be used as a dimension hierarchy level."},
        {"a parameter as a level", 16934,
         [&] { return controller_->AddHierarchyLevelByField(region().get(), 0, plainField(u"Rate").get(), &index); },
         "The field \"Rate\" cannot be used as a dimension hierarchy level."},
        {"renaming a dimension of another cube", 16935,
         [&] { return controller_->ModifyDimensionName(ghostDimension_.get(), ComBstr(u"X").get()); },
         "The dimension \"Nowhere\" does not exist in the cube."},
        {"a level of another cube's dimension", 16935,
         [&] { return controller_->RemoveHierarchyLevel(ghostDimension_.get(), 0); },
         "The dimension \"Nowhere\" does not exist in the cube."},
        {"removing a level past the end", 16936, [&] { return controller_->RemoveHierarchyLevel(region().get(), 1); },
         "The dimension hierarchy level 1 does not exist in the cube."},
        {"removing level -1", 16936, [&] { return controller_->RemoveHierarchyLevel(region().get(), -1); },
         "The dimension hierarchy level -1 does not exist in the cube."},
        {"renaming level -1", 16936,
         [&] { return controller_->ModifyHierarchyLevelName(region().get(), -1, ComBstr(u"X").get()); },
         "The dimension hierarchy level -1 does not exist in the cube."},
        {"renaming a level past the end", 16936,
         [&] { return controller_->ModifyHierarchyLevelName(region().get(), 1, ComBstr(u"X").get()); },
         "The dimension hierarchy level 1 does not exist in the cube."},
        {"a dimension without hierarchy", 16937, [&] { return controller_->RemoveHierarchyLevel(bare_.get(), 0); },
         "The dimension hierarchy \"0\" does not exist in the cube."},
        {"a measure name in use", 16938,
         [&] { return controller_->ModifyMeasureName(measureAt(0).get(), ComBstr(u"SUM OF PRICE").get()); },
         "The measure name \"SUM OF PRICE\" has already been used."},
        {"the \"All\" level's name", 16939,
         [&] { return controller_->ModifyHierarchyLevelName(region().get(), 0, ComBstr(u"all").get()); },
         "The hierarchy level name \"all\" has already been used."},
        {"a dimension name in use", 16940,
         [&] { return controller_->ModifyDimensionName(region().get(), ComBstr(u"city").get()); },
         "The dimension name \"city\" has already been used."},
        {"a bad dimension index", 16942, [&] { return controller_->RemoveDimension(9); }, "The index 9 is not valid."},
        {"Maximum", 16945, [&] { return controller_->ModifyMeasureOperation(measureAt(0).get(), qxSummaryMaximum); },
         "The measure operation \"Maximum\" is not supported."},
        {"an operation without a name", 16945,
         [&] { return controller_->AddMeasure(databaseField(u"Qty").get(), 42, &index); },
         "The measure operation \"Unknown\" is not supported."},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // HRESULT is signed and its top bit marks failure, so the sum is made unsigned and then
        // cast: 16942 is 0x422E, which gives 0x8004422E.
        EXPECT_EQ(c.run(), static_cast<HRESULT>(0x80040000u + c.messageId));
        // Read straight after the call, since a thread holds one error object and a later failure
        // would replace it.
        EXPECT_EQ(takeErrorText(), c.text);
    }
    // All cases ran against the same cube, so intact lists here clear the whole table at once.
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty", "Sum of Price"}));
    EXPECT_EQ(dimensionNames(), (Names{"Region", "City", "Bare"}));
    EXPECT_EQ(levelNames(0), (Names{"Region"}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(CubeDefControllerMessagesTest, ALevelWithoutAFieldMakesNoDimension)
{
    LONG index = -1;
    // The level has a name but no field. The answer is the plain E_INVALIDARG and none of the
    // numbered codes.
    EXPECT_EQ(controller_->AddDimension(newLevel(u"Loose", nullptr).get(), &index), E_INVALIDARG);
    EXPECT_EQ(dimensionNames(), (Names{"Region", "City", "Bare"}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(CubeDefControllerMessagesTest, NullArgumentsAndAMissingCubeArePointerErrors)
{
    LONG index = -1;
    VARIANT_BOOL flag = VARIANT_FALSE;
    // A null object and a null out pointer are refused alike, with E_POINTER and not with a
    // numbered message.
    EXPECT_EQ(controller_->AddMeasure(nullptr, qxSummarySum, &index), E_POINTER);
    EXPECT_EQ(controller_->AddMeasure(databaseField(u"Qty").get(), qxSummarySum, nullptr), E_POINTER);
    EXPECT_EQ(controller_->AddDimension(nullptr, &index), E_POINTER);
    EXPECT_EQ(controller_->FindDimension(nullptr, &index), E_POINTER);
    EXPECT_EQ(controller_->Fix(nullptr, &flag), E_POINTER);
    EXPECT_EQ(controller_->CanUseAsMeasureField(databaseField(u"Qty").get(), nullptr), E_POINTER);
    EXPECT_EQ(controller_->ModifyHierarchyLevelAll(nullptr, VARIANT_TRUE, nullptr), E_POINTER);

    // Putting null is allowed and detaches the cube. From here on the arguments are valid, so the
    // missing cube is the reason for each failure.
    ASSERT_EQ(controller_->put_CubeDefinition(nullptr), S_OK);
    EXPECT_EQ(controller_->AddMeasure(databaseField(u"Qty").get(), qxSummarySum, &index), E_POINTER);
    EXPECT_EQ(controller_->RemoveDimension(0), E_POINTER);
    // The name is one the cube has, yet the result is an error and not index -1: having no cube
    // differs from finding no match.
    EXPECT_EQ(controller_->FindMeasureByName(ComBstr(u"Sum of Qty").get(), &index), E_POINTER);
    EXPECT_EQ(controller_->Fix(dataDefinition({}).get(), &flag), E_POINTER);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The fixture's own pointer keeps the cube alive after the controller has let go of it, so it
    // can still be read.
    EXPECT_EQ(measureNames(), (Names{"Sum of Qty", "Sum of Price"}));
}

}  // namespace
}  // namespace cubedeftest
