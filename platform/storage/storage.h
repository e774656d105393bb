// Structured storage: IStorage, IStream, ILockBytes and IEnumSTATSTG with the STGM, STGC and STG_E
// values of Windows, compound files by path or on a byte array, and streams on memory. Every
// compound file goes through the library of cfb.h.
#pragma once

#include <cstdint>
#include <vector>

#include "com/task_memory.h"
#include "com/unknown.h"

// Access, sharing and creation modes.
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_CONVERT = 0x00020000;
inline constexpr DWORD STGM_DIRECT = 0x00000000;
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_PRIORITY = 0x00040000;
inline constexpr DWORD STGM_NOSCRATCH = 0x00100000;
inline constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
inline constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
inline constexpr DWORD STGM_SIMPLE = 0x08000000;

// Commit flags.
inline constexpr DWORD STGC_DEFAULT = 0;
inline constexpr DWORD STGC_OVERWRITE = 1;
inline constexpr DWORD STGC_ONLYIFCURRENT = 2;
inline constexpr DWORD STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4;
inline constexpr DWORD STGC_CONSOLIDATE = 8;

// Element types in STATSTG.
inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGTY_LOCKBYTES = 3;
inline constexpr DWORD STGTY_PROPERTY = 4;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STATFLAG_NOOPEN = 2;

inline constexpr DWORD LOCK_WRITE = 1;
inline constexpr DWORD LOCK_EXCLUSIVE = 2;
inline constexpr DWORD LOCK_ONLYONCE = 4;

inline constexpr DWORD STGMOVE_MOVE = 0;
inline constexpr DWORD STGMOVE_COPY = 1;
inline constexpr DWORD STGMOVE_SHALLOWCOPY = 2;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = ComCode(0x80030001);
inline constexpr HRESULT STG_E_FILENOTFOUND = ComCode(0x80030002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = ComCode(0x80030003);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = ComCode(0x80030004);
inline constexpr HRESULT STG_E_ACCESSDENIED = ComCode(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = ComCode(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = ComCode(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = ComCode(0x80030009);
inline constexpr HRESULT STG_E_NOMOREFILES = ComCode(0x80030012);
inline constexpr HRESULT STG_E_DISKISWRITEPROTECTED = ComCode(0x80030013);
inline constexpr HRESULT STG_E_SEEKERROR = ComCode(0x80030019);
inline constexpr HRESULT STG_E_WRITEFAULT = ComCode(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = ComCode(0x8003001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = ComCode(0x80030020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = ComCode(0x80030021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = ComCode(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = ComCode(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = ComCode(0x80030070);
inline constexpr HRESULT STG_E_PROPSETMISMATCHED = ComCode(0x800300F0);
inline constexpr HRESULT STG_E_ABNORMALAPIEXIT = ComCode(0x800300FA);
inline constexpr HRESULT STG_E_INVALIDHEADER = ComCode(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDNAME = ComCode(0x800300FC);
inline constexpr HRESULT STG_E_UNKNOWN = ComCode(0x800300FD);
inline constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = ComCode(0x800300FE);
inline constexpr HRESULT STG_E_INVALIDFLAG = ComCode(0x800300FF);
inline constexpr HRESULT STG_E_INUSE = ComCode(0x80030100);
inline constexpr HRESULT STG_E_NOTCURRENT = ComCode(0x80030101);
inline constexpr HRESULT STG_E_REVERTED = ComCode(0x80030102);
inline constexpr HRESULT STG_E_CANTSAVE = ComCode(0x80030103);
inline constexpr HRESULT STG_E_OLDFORMAT = ComCode(0x80030104);
inline constexpr HRESULT STG_E_OLDDLL = ComCode(0x80030105);
inline constexpr HRESULT STG_E_SHAREREQUIRED = ComCode(0x80030106);
inline constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = ComCode(0x80030107);
inline constexpr HRESULT STG_E_EXTANTMARSHALLINGS = ComCode(0x80030108);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = ComCode(0x80030109);
inline constexpr HRESULT STG_E_BADBASEADDRESS = ComCode(0x80030110);
inline constexpr HRESULT STG_E_DOCFILETOOLARGE = ComCode(0x80030111);
inline constexpr HRESULT STG_E_NOTSIMPLEFORMAT = ComCode(0x80030112);
inline constexpr HRESULT STG_E_INCOMPLETE = ComCode(0x80030201);
inline constexpr HRESULT STG_E_TERMINATED = ComCode(0x80030202);
inline constexpr HRESULT STG_S_CONVERTED = ComCode(0x00030200);

// What Stat reports of a storage, stream or byte array. pwcsName is allocated with CoTaskMemAlloc
// and freed by the caller.
struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

// Names excluded from an open or a copy: a null-terminated array of strings.
using SNB = OLECHAR**;

struct ISequentialStream : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  LUMEN_INTERFACE(ISequentialStream, "{0000000C-0000-0000-C000-000000000046}");
  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;

 protected:
  ~IStream() = default;
};
using LPSTREAM = IStream*;

struct IEnumSTATSTG : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000000D-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

 protected:
  ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000000B-0000-0000-C000-000000000046}");
  virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                               IStream** ppstm) = 0;
  virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                             IStream** ppstm) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                IStorage** ppstg) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                              DWORD reserved, IStorage** ppstg) = 0;
  virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
  virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                DWORD grfFlags) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
  virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                  const FILETIME* pmtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

 protected:
  ~IStorage() = default;
};
using LPSTORAGE = IStorage*;

struct ILockBytes : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000000A-0000-0000-C000-000000000046}");
  virtual HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER cb) = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

 protected:
  ~ILockBytes() = default;
};

inline constexpr IID IID_ISequentialStream = ISequentialStream::kIid;
inline constexpr IID IID_IStream = IStream::kIid;
inline constexpr IID IID_IEnumSTATSTG = IEnumSTATSTG::kIid;
inline constexpr IID IID_IStorage = IStorage::kIid;
inline constexpr IID IID_ILockBytes = ILockBytes::kIid;

// Compound files by path. Paths are native paths in UTF-16. A null name creates a temporary file.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for any other file.
HRESULT StgIsStorageFile(const OLECHAR* pwcsName);

// Compound files on a byte array.
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);
HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt);

// Streams and byte arrays whose bytes live in a global memory block (GlobalAlloc) that grows as they
// are written; the block holds exactly the bytes and starts with what it holds. A null hGlobal
// allocates a new, empty moveable block. With fDeleteOnRelease the block is freed when the object
// and its clones are released; otherwise the caller frees it (GetHGlobalFrom* tells which it is).
// An hGlobal that is no global memory handle gives E_INVALIDARG.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
// The block under a stream or byte array made by the calls above; E_INVALIDARG for any other.
HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);
HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal);

// The whole of a stream from its current position, at most `limit` bytes as its Stat gives them;
// false when it is longer or a read fails.
bool ReadWholeStream(IStream* stream, uint64_t limit, std::vector<uint8_t>* out);

// The class identifier of a storage, and of a compound file by path.
HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid);
HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid);
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
HRESULT GetClassFile(const OLECHAR* szFilename, CLSID* pclsid);

inline constexpr HRESULT MK_E_CANTOPENFILE = ComCode(0x800401EA);
inline constexpr HRESULT MK_E_INVALIDEXTENSION = ComCode(0x800401E6);
inline constexpr HRESULT MK_E_NOOBJECT = ComCode(0x800401E5);
inline constexpr HRESULT MK_E_SYNTAX = ComCode(0x800401E4);
inline constexpr HRESULT MK_E_NOSTORAGE = ComCode(0x800401ED);
inline constexpr HRESULT MK_E_NOINVERSE = ComCode(0x800401EC);
inline constexpr HRESULT MK_E_NOPREFIX = ComCode(0x800401EE);
inline constexpr HRESULT MK_S_HIM = ComCode(0x000401E5);
inline constexpr HRESULT MK_S_US = ComCode(0x000401E6);
inline constexpr HRESULT MK_S_ME = ComCode(0x000401E4);
