// The engine's data object: files, compound files, file URLs and HTTP URLs bound by name, streams
// attached, and write targets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "com/activation.h"
#include "engine/document_tree/testing/server_registration.h"
#include "interfaces/kv_document_tree.h"
#include "kernel/unicode.h"
#include "net/testing/loopback_server.h"
#include "oleauto/bstr.h"
#include "storage/storage.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

class DataObject : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH});
    ASSERT_EQ(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &data_), S_OK);
  }
  HRESULT Bind(const std::string& name) {
    Bstr text(name);
    return data_->BindToStorage(text.get(), VARIANT_FALSE);
  }
  ComPtr<IStream> Stream() {
    ComPtr<IUnknown> storage;
    data_->get_Storage(storage.put());
    ComPtr<IStream> stream;
    if (storage) storage.As(&stream);
    return stream;
  }
  std::string ReadAll(IStream* stream) {
    std::string bytes;
    char piece[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(piece, sizeof piece, &got)) && got > 0) bytes.append(piece, got);
    return bytes;
  }
  std::string StatName(IStream* stream) {
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_DEFAULT)) || !stat.pwcsName) return "";
    std::string name = Utf16ToUtf8(std::u16string_view(stat.pwcsName, Utf16Length(stat.pwcsName)));
    CoTaskMemFree(stat.pwcsName);
    return name;
  }

  ComPtr<IKvDataObject> data_;
  testing::TempDir dir_;
};

TEST_F(DataObject, APlainFileIsAStreamThatNamesItsFullPath) {
  const std::string path = dir_ / "part.stl";
  testing::WriteText(path, "solid cube\n");
  ASSERT_EQ(Bind(path), S_OK);
  KV_STORAGE_TYPE type = KV_STORAGE_NONE;
  KV_STORAGE_SCHEME scheme = KV_STORAGE_SCHEME_UNKNOWN;
  data_->get_StorageType(&type);
  data_->get_StorageScheme(&scheme);
  EXPECT_EQ(type, KV_STORAGE_STREAM);
  EXPECT_EQ(scheme, KV_STORAGE_SCHEME_FILE);
  Bstr name, temporary;
  data_->get_StorageName(name.put());
  data_->get_TemporaryName(temporary.put());
  EXPECT_EQ(name, path);
  EXPECT_EQ(temporary, "");
  ComPtr<IStream> stream = Stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(StatName(stream.get()), path);
  EXPECT_EQ(ReadAll(stream.get()), "solid cube\n");
  ULONG written = 0;
  EXPECT_EQ(stream->Write("x", 1, &written), STG_E_ACCESSDENIED) << "a bound source is read only";

  Bstr url("file://" + path);
  ASSERT_EQ(data_->BindToStorage(url.get(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(ReadAll(Stream().get()), "solid cube\n");
}

TEST_F(DataObject, SizesAboveFourGigabytesComeInTwoHalves) {
  const std::string path = dir_ / "big.bin";
  testing::WriteText(path, "");
  // A sparse file: the size without the disk space.
  std::filesystem::resize_file(path, 0x100000010ull);
  ASSERT_EQ(Bind(path), S_OK);
  LONG low = 0, high = 0;
  data_->get_FileSize(VARIANT_FALSE, &low);
  data_->get_FileSize(VARIANT_TRUE, &high);
  EXPECT_EQ(low, 0x10);
  EXPECT_EQ(high, 1);
  LONG writeHigh = 0;
  data_->get_LastWriteTime(VARIANT_TRUE, &writeHigh);
  EXPECT_GT(writeHigh, 0x01D00000) << "a FILETIME of this century";
}

TEST_F(DataObject, ACompoundFileIsAStorage) {
  ASSERT_EQ(Bind(testing::CorpusDir() + "/solidworks/tika_testsolidworksPart2013SP2.SLDPRT"), S_OK);
  KV_STORAGE_TYPE type = KV_STORAGE_NONE;
  data_->get_StorageType(&type);
  EXPECT_EQ(type, KV_STORAGE_STRUCTURED);
  ComPtr<IUnknown> storage;
  ASSERT_EQ(data_->get_Storage(storage.put()), S_OK);
  ComPtr<IStorage> structured;
  EXPECT_EQ(storage.As(&structured), S_OK);
  EXPECT_FALSE(Stream()) << "a storage is no stream";
}

TEST_F(DataObject, MissingSourcesFailAndLeaveNothingBound) {
  EXPECT_TRUE(FAILED(Bind(dir_ / "missing.stl")));
  EXPECT_EQ(Bind(""), E_INVALIDARG);
  EXPECT_TRUE(FAILED(Bind(dir_.path()))) << "a folder is no source";
  const std::string fifo = dir_ / "pipe.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(FAILED(Bind(fifo))) << "a FIFO without a writer neither blocks nor binds";
  EXPECT_TRUE(FAILED(Bind("/dev/zero"))) << "a device is no source";
  ComPtr<IUnknown> storage;
  EXPECT_EQ(data_->get_Storage(storage.put()), E_FAIL);
  EXPECT_FALSE(storage);
}

TEST_F(DataObject, AnHttpSourceIsReadFromItsLocalCopy) {
  testing::LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [{"method": "GET", "path": "/models/part.stl", "body": "solid remote\n"},
                                          {"path": "*", "status": 404, "body": "no"}]})"))
      << server.error();
  ASSERT_EQ(Bind(server.Url("/models/part.stl")), S_OK);
  KV_STORAGE_SCHEME scheme = KV_STORAGE_SCHEME_UNKNOWN;
  data_->get_StorageScheme(&scheme);
  EXPECT_EQ(scheme, KV_STORAGE_SCHEME_HTTP);
  Bstr temporary;
  data_->get_TemporaryName(temporary.put());
  EXPECT_FALSE(temporary.Utf8().empty());
  ComPtr<IStream> stream = Stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(StatName(stream.get()), temporary.Utf8()) << "Stat names the local copy";
  EXPECT_EQ(ReadAll(stream.get()), "solid remote\n");
  EXPECT_TRUE(FAILED(Bind(server.Url("/missing.stl"))));
}

TEST_F(DataObject, AttachedAndWriteTargets) {
  ComPtr<IStream> memory;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()), S_OK);
  EXPECT_EQ(data_->AttachToStorage(memory.get()), S_OK);
  KV_STORAGE_TYPE type = KV_STORAGE_NONE;
  data_->get_StorageType(&type);
  EXPECT_EQ(type, KV_STORAGE_STREAM);
  EXPECT_EQ(data_->AttachToStorage(nullptr), E_POINTER);

  const std::string out = dir_ / "out.bin";
  Bstr target(out);
  ASSERT_EQ(data_->BindToStorageWrite(target.get(), KV_STORAGE_STREAM), S_OK);
  ULONG written = 0;
  ASSERT_EQ(Stream()->Write("abc", 3, &written), S_OK);
  data_->ResetStorage();
  EXPECT_EQ(testing::ReadText(out), "abc");

  const std::string docfile = dir_ / "out.cfb";
  Bstr compound(docfile);
  ASSERT_EQ(data_->BindToStorageWrite(compound.get(), KV_STORAGE_STRUCTURED), S_OK);
  data_->ResetStorage();
  std::u16string wide = Utf8ToUtf16(docfile);
  EXPECT_EQ(StgIsStorageFile(wide.c_str()), S_OK);
  EXPECT_EQ(data_->BindToStorageWrite(target.get(), KV_STORAGE_NONE), E_INVALIDARG);
}

}  // namespace
}  // namespace lumen
