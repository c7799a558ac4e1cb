// The sample catalogue and configurations as the build stages them: every
// listed device has a description the program reads, the virtual box's device
// is found by the identifier the box reports, and the shipped jobs load.

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "CatalogueFiles.h"
#include "RecordText.h"
#include "catalogue/DeviceCatalogue.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ProgramFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ends in a slash, as the tests append relative paths directly.
const wxString kStagedApp = wxString(VELK_STAGE_APP_DIR) + "/";

bool IsDecimal(const wxString& text)
{
    // The empty text needs its own test: find_first_not_of gives npos for it as well, which would
    // pass it as a number.
    return !text.empty() && text.find_first_not_of("0123456789") == wxString::npos;
}

// The description stem of the first listed name that occurs in the identifier
// a target reports, the way the engine names a connected target.
wxString DeviceOfIdentifier(const std::vector<DeviceList>& families, const wxString& identifier)
{
    // The first hit in list order wins, not the longest: if QZ8N1 were listed before QZ8N16, the
    // identifier "QZ8N16" would give the stem of QZ8N1. Empty names are skipped because every text
    // contains the empty one.
    for (const DeviceList& family : families)
        for (const DeviceItem& item : family.items)
            for (const wxString& name : item.names)
                if (!name.empty() && identifier.Contains(name))
                    return item.stem;
    return "Unknow";
}

class SampleCatalogueTest : public ::testing::Test {
protected:
    // Runs before each test, once the members exist. Without it the catalogue has no families, and
    // every lookup gives an empty description.
    void SetUp() override { m_catalogue.Select("null", ""); }

    // Stands above m_catalogue because the initializer there uses it.
    AppFileFactory m_factory;
    DeviceCatalogue m_catalogue{kStagedApp + "device/", CatalogueFilesThrough(m_factory)};
};

TEST_F(SampleCatalogueTest, EveryListedDeviceHasAUsableDescription)
{
    const std::vector<DeviceList> families = m_catalogue.GetFamilies();
    ASSERT_EQ(families.size(), 2u);
    EXPECT_EQ(families[0].family, "MR32");
    EXPECT_EQ(families[1].family, "QZ8");
    for (const DeviceList& family : families) {
        for (const DeviceItem& item : family.items) {
            for (const wxString& name : item.names) {
                SCOPED_TRACE(name);
                const DeviceCore core = m_catalogue.FindDescription(name).core;
                // Each listed name, an alias too, must lead to the description that calls itself
                // by the item's stem. A missing or unreadable file gives an empty name and fails
                // here.
                EXPECT_EQ(core.deviceName, item.stem);
                EXPECT_LE(core.deviceType.length(), 6u);
                // Sizes have to be bare digits such as 32768; an empty size fails too.
                EXPECT_TRUE(IsDecimal(core.flashSize)) << core.flashSize;
                EXPECT_TRUE(IsDecimal(core.eepromSize)) << core.eepromSize;
                EXPECT_TRUE(core.flashAddress.StartsWith("0x"));
                EXPECT_TRUE(IsDecimal(core.supplyVoltage) && IsDecimal(core.chipBitWidth));
            }
        }
    }
}

TEST_F(SampleCatalogueTest, TheVirtualBoxDeviceIsFoundByItsIdentifier)
{
    EXPECT_EQ(DeviceOfIdentifier(m_catalogue.GetFamilies(), "QZ8N16"), "QZ8N16");
    // The whole description is compared, so a field added to the sample or lost in reading shows
    // up here. Labels are paired with values by position, as in "Main Flash=0,Loader=1"; WATCHDOG
    // is marked free and lists a single label.
    EXPECT_EQ(Render(m_catalogue.FindDescription("QZ8N16")),
              "name=QZ8N16 id=0x5116 rid=0x02 type=QZ8N16 flash=32768 flash_addr=0x08000000 "
              "eeprom=2048 eeprom_addr=0x08100000 vdd=33 bits=8 memory=nvr "
              "option BOOT_SEL|0x08180002|0x01 [Main Flash=0,Loader=1] "
              "option BROWNOUT|0x08180003|0x03 [Off=0,2.1 V=1,2.7 V=2] "
              "option WATCHDOG|0x08180004|0xFF [NULL=0] free "
              "code SAFE_CODE|0x08180001|0xFF key SAFE_KEY|0x08180000|0xFF "
              "NVR0=0x08100000 NVR1=0x08100200 NVR2=0x08100400 NVR3=0x08100600");
}

TEST_F(SampleCatalogueTest, TheShippedConfigurationsLoad)
{
    const ProgramConfigFile blank(kStagedApp + "config/default.pcf");
    EXPECT_TRUE(blank.IsOk()) << blank.GetErrorDetail();
    // The template loads as a valid configuration although it names no device.
    EXPECT_EQ(blank.GetRecord().MemoryDeviceName, "");

    const ProgramConfigFile demo(kStagedApp + "config/qz8n16-demo.pcf");
    ASSERT_TRUE(demo.IsOk()) << demo.GetErrorDetail();
    const ProgramConfigRecord job = demo.GetRecord();
    EXPECT_EQ(job.MemoryDeviceName, "QZ8N16");
    // The job carries the sample image it names.
    const ProgramFile image(kStagedApp + "../" + wxString::FromUTF8(job.TargetFile));
    EXPECT_EQ(image.GetStatusText(), "SUCCESS");
    // The job holds its own copy of the rows, while TargetFile is resolved from the folder above
    // the staged app. Changing the image without the job, or the job without the image, fails
    // here.
    EXPECT_EQ(job.ProgramFlashData, image.GetRows());
    // Every option of the job is an option of its device.
    const DeviceDescription device = m_catalogue.FindDescription("QZ8N16");
    for (const ShapeData& option : job.ProgramOptionsData) {
        SCOPED_TRACE(option.name);
        // Options are matched by name alone; their values are not compared with the device's
        // labels.
        EXPECT_TRUE(std::any_of(device.options.begin(), device.options.end(),
                                [&](const DeviceOptions& o) { return o.name == option.name; }));
    }
}

TEST(SampleCatalogue, TheApplicationsCatalogueLooksInTheInstallation)
{
    // The folder is fixed when the instance is first built, so the application folder has to be
    // set before the first GetInstance call in this process. It can be reset right afterwards, as
    // the folder check below shows.
    SetAppDirForTesting(kStagedApp + "..");
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    SetAppDirForTesting("");
    EXPECT_EQ(&catalogue, &DeviceCatalogue::GetInstance());
    // The installation folder plus "/app/device/": this leads back to the staged files because the
    // staged folder is itself called app.
    EXPECT_EQ(catalogue.GetDeviceFolder(), kStagedApp + "../app/device/");
    EXPECT_EQ(catalogue.GetProductListPaths().size(), 2u);
}

} // namespace
