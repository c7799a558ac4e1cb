// The factory's kinds for configurations, product lists and descriptions.

#include "AppFileFactory.h"
#include "RecordText.h"
#include "ScratchFolder.h"
#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"
#include "jobs/ProgramConfigFile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

namespace {

TEST(DeviceFileKinds, EveryDescriptionRequestReadsTheFileAfresh)
{
    const ScratchFolder scratch;
    const wxString path = scratch.WriteScrambled("QZ/A1.dvc", "[Features_Core]\ndevice_name=A1\n");
    AppFileFactory factory;
    const auto first = factory.GetFileAs<DeviceConfigFile>(DEVICE_CONFIG_FILE, path);
    scratch.WriteScrambled("QZ/A1.dvc", "[Features_Core]\ndevice_name=A2\n");
    const auto second = factory.GetFileAs<DeviceConfigFile>(DEVICE_CONFIG_FILE, path);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The first object still says A1 although the file was rewritten before the second request:
    // the record is taken when the file is read, not when it is asked for.
    EXPECT_EQ(Render(first->GetDescription()), "name=A1");
    EXPECT_EQ(Render(second->GetDescription()), "name=A2");
    EXPECT_TRUE(second->IsOk());
    EXPECT_TRUE(second->Load(path));
    // The object keeps the name of the plain copy descriptions used to be
    // unscrambled into; no such copy is written any more.
    EXPECT_EQ(second->GetFileName(), scratch.PathOf("QZ/out.dvc"));
    wxArrayString files;
    wxDir::GetAllFiles(scratch.Path(), &files);
    // Just A1.dvc itself; a plain copy beside it would make this 2.
    EXPECT_EQ(files.size(), 1u);
}

TEST(DeviceFileKinds, AnUnreadableDescriptionIsEmptyButUsable)
{
    const ScratchFolder scratch;
    // Writing a file inside it makes QZ/folder.dvc a folder, so the path exists but cannot be read
    // as a description.
    scratch.Write("QZ/folder.dvc/inside", "");
    AppFileFactory factory;
    for (const wxString& path :
         {scratch.PathOf("QZ/missing.dvc"), scratch.PathOf("QZ/folder.dvc"), wxString()}) {
        SCOPED_TRACE(path);
        const auto file = factory.GetFileAs<DeviceConfigFile>(DEVICE_CONFIG_FILE, path);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->IsOk());
        EXPECT_EQ(Render(file->GetDescription()), "");
        // No "out.dvc" name here: the object gets that name only when a description was read.
        EXPECT_EQ(file->GetFileName(), "");
    }
}

TEST(DeviceFileKinds, ProductListsAndConfigurationsComeAsTheirClasses)
{
    const ScratchFolder scratch;
    const wxString list = scratch.Write("Q_product_list.ini", "[Device_Descriptions]\nFamily=Q\n");
    AppFileFactory factory;
    const auto listFile = factory.GetFileAs<DeviceListFile>(DEVICE_LIST_FILE, list);
    ASSERT_TRUE(listFile);
    EXPECT_EQ(listFile->GetList().family, "Q");
    // An empty name asks for the list the factory already keeps, so the very same object comes
    // back.
    EXPECT_EQ(factory.GetFile(DEVICE_LIST_FILE, ""), listFile);

    const auto config =
        factory.GetFileAs<ProgramConfigFile>(PROGRAM_CONFIG_FILE, scratch.PathOf("none.pcf"));
    ASSERT_TRUE(config);
    // Unlike a list or a description, a configuration whose file is missing is not OK, and its
    // load result says why.
    EXPECT_FALSE(config->IsOk());
    EXPECT_EQ(config->GetLoadResult(), ConfigLoadResult::NotFound);
}

TEST(DeviceFileKinds, AConfigurationAskedForWithoutANameFailsWhenNoneIsKept)
{
    AppFileFactory factory;
    // A new factory keeps no configuration to answer an empty name with. The caller still gets an
    // object, one that reports failure, and not a null pointer.
    const auto config = factory.GetFileAs<ProgramConfigFile>(PROGRAM_CONFIG_FILE, "");
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->IsOk());
    EXPECT_EQ(config->GetFileName(), "");
}

} // namespace
