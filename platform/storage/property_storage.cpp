// IPropertyStorage over one section of a property-set stream, and opening, creating and deleting the
// sets of a storage.
#include "storage/property_storage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "com/snapshot_enumerator.h"
#include "kernel/unicode.h"
#include "storage/property_set_format.h"
#include "storage/property_values.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

namespace ps = lumen::propset;

namespace {

// A property-set stream larger than this is no property set.
constexpr uint64_t kMaxSetBytes = 64ull << 20;

// Owns one PROPVARIANT and clears it on destruction. Copying is deleted because two copies would
// hold the same pointers and both destructors would free them. The value starts zeroed, which is
// VT_EMPTY, so an object abandoned before it is filled holds nothing to free.
struct OwnedValue {
  PROPVARIANT v{};
  OwnedValue() = default;
  OwnedValue(const OwnedValue&) = delete;
  OwnedValue& operator=(const OwnedValue&) = delete;
  ~OwnedValue() { PropVariantClear(&v); }
};

// Keeps one section decoded in memory, as values_ by id and names_ by id, and writes it back on
// demand. Load fills the maps from the stream, the writing methods change them and set dirty_, and
// Commit or the destructor calls Flush. Flush reads the neighbouring sections again and rewrites
// the whole stream, so two sets that share a stream keep each other's data. An edit therefore
// reaches the stream at Commit or at the last release, not when the method returns.
class PropertyStorageImpl final : public ComObject<IPropertyStorage> {
 public:
  // Does no I/O. The caller follows with Load for an existing set, or StartEmpty and Commit for a
  // new one.
  PropertyStorageImpl(ComPtr<IStream> stream, const FMTID& fmtid, DWORD mode, DWORD flags)
      : stream_(std::move(stream)), fmtid_(fmtid), mode_(mode), flags_(flags) {}

  // Last chance to write pending edits. The result is dropped here, so a caller that needs to know
  // of a failure has to call Commit first.
  ~PropertyStorageImpl() override {
    if (dirty_) Flush();
  }

  // Loads this set's section from the stream; the other sections are kept as they are.
  HRESULT Load(bool must_exist) {
    // Both maps are emptied before decoding, so entries that are gone from the stream do not
    // survive a reload. Flush calls ReadSections directly instead of Load, because this step would
    // discard the edits it is about to write.
    values_.clear();
    names_.clear();
    return ReadSections(true, must_exist);
  }

  // Reads the stream's sections: the others are kept whole, ours is decoded when asked.
  HRESULT ReadSections(bool decode_ours, bool must_exist) {
    // Rebuilt on each call, together with ours_index_, so that index and list describe the same
    // reading of the stream.
    others_.clear();
    ours_index_ = -1;
    STATSTG st{};
    if (HRESULT hr = stream_->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
    // The limit is checked before the buffer is allocated. It also keeps the later narrowing to
    // ULONG exact, since 64 MiB is 67,108,864 bytes.
    if (st.cbSize.QuadPart > kMaxSetBytes) return STG_E_INVALIDHEADER;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream_->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) {
      if (HRESULT hr = stream_->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got); FAILED(hr)) return hr;
      if (got != bytes.size()) return STG_E_READFAULT;
    }
    // A stream just created has no bytes yet. That is acceptable when the set need not exist, and
    // leaves others_ empty and ours_index_ at -1.
    if (bytes.empty() && !must_exist) return S_OK;
    auto parsed = ps::Parse(bytes);
    if (!parsed) return STG_E_INVALIDHEADER;
    // Taken only when loading; a Flush keeps the header remembered from the last Load.
    if (decode_ours) header_ = parsed->header;
    for (size_t i = 0; i < parsed->sections.size(); ++i) {
      const ps::SectionView& section = parsed->sections[i];
      // The first section with our identifier counts as ours. A later duplicate takes the other
      // branch and is preserved like any foreign section.
      if (section.fmtid == fmtid_ && ours_index_ < 0) {
        ours_index_ = static_cast<int>(i);
        if (decode_ours) {
          if (HRESULT hr = Decode(section); FAILED(hr)) return hr;
        }
        // An empty placeholder holds our position, so that indexes in others_ match section
        // positions in the stream. Flush fills it in.
        others_.push_back({section.fmtid, {}});
      } else {
        // Kept whole: its properties go back out as they came in.
        ps::Section keep;
        keep.fmtid = section.fmtid;
        for (const ps::PropertyView& p : section.properties) {
          ps::RawProperty raw;
          raw.id = p.id;
          raw.type = p.type;
          // The bytes are copied because the buffer they were parsed from is local to this call,
          // while others_ lives on.
          raw.value.assign(p.data, p.data + p.size);
          keep.properties.push_back(std::move(raw));
        }
        others_.push_back(std::move(keep));
      }
    }
    // The stream can be valid and still lack this set, for example a document summary stream
    // without a user-defined section.
    if (must_exist && ours_index_ < 0) return STG_E_FILENOTFOUND;
    return S_OK;
  }

  // Chooses the code page for a new set from the creation flags. dirty_ is set so that the Commit
  // that follows writes the section even when it has no property yet.
  void StartEmpty(const CLSID* clsid) {
    code_page_ = (flags_ & PROPSETFLAG_ANSI) ? ps::kCodePageWindows1252 : ps::kCodePageUnicode;
    if (clsid) clsid_ = *clsid;
    dirty_ = true;
  }

  // Makes this set the second section of a stream that holds the document summary first.
  void PlaceAfter(const FMTID& first) {
    // A section already found keeps its place. Returning here also means the insertion below
    // cannot shift an index that is in use.
    if (ours_index_ >= 0) return;
    bool have_first = false;
    for (const auto& s : others_) have_first |= s.fmtid == first;
    // A missing first section is made up with just a code page property, whose value is stored low
    // byte first: B0 04 is 0x04B0, or 1200.
    if (!have_first) others_.insert(others_.begin(), ps::Section{first, {{ps::kPidCodePage, VT_I2, {0xB0, 0x04}}}});
    ours_index_ = static_cast<int>(others_.size());
    others_.push_back({fmtid_, {}});
  }

  // Looks up each specifier on its own: one that is not found leaves its slot VT_EMPTY and does
  // not fail the call. S_FALSE means that no slot was filled, which is also the answer for a count
  // of zero.
  HRESULT ReadMultiple(ULONG cpspec, const PROPSPEC rgpspec[], PROPVARIANT rgpropvar[]) override {
    if (cpspec && (!rgpspec || !rgpropvar)) return STG_E_INVALIDPOINTER;
    if (!CanRead()) return STG_E_ACCESSDENIED;
    bool any = false;
    // All slots are reset before the first lookup, so the array is well defined on each later
    // return. Old contents are overwritten, not freed; they remain the caller's concern.
    for (ULONG i = 0; i < cpspec; ++i) rgpropvar[i] = PROPVARIANT{};
    for (ULONG i = 0; i < cpspec; ++i) {
      PROPID id;
      if (!Resolve(rgpspec[i], &id)) continue;
      // The code page lives in code_page_ and not in values_, so it is answered here. The variant
      // type is signed: page 65001 comes out as -535, and WriteMultiple's cast to uint16_t turns
      // it back into 65001.
      if (id == PID_CODEPAGE) {
        rgpropvar[i].vt = VT_I2;
        rgpropvar[i].iVal = static_cast<SHORT>(code_page_);
        any = true;
        continue;
      }
      auto it = values_.find(id);
      if (it == values_.end()) continue;
      if (HRESULT hr = PropVariantCopy(&rgpropvar[i], &it->second->v); FAILED(hr)) {
        // Releases the i slots before the failing one, so the caller receives no half-filled array
        // to clean up.
        FreePropVariantArray(i, rgpropvar);
        return hr;
      }
      any = true;
    }
    return any ? S_OK : S_FALSE;
  }

  // Checks all arguments in a first loop and changes the maps in a second, so a bad specifier or
  // an unstorable value at the end of the list is refused before the first property is touched.
  HRESULT WriteMultiple(ULONG cpspec, const PROPSPEC rgpspec[], const PROPVARIANT rgpropvar[],
                        PROPID propidNameFirst) override {
    if (cpspec && (!rgpspec || !rgpropvar)) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpspec; ++i) {
      if (rgpspec[i].ulKind == PRSPEC_LPWSTR && !rgpspec[i].lpwstr) return STG_E_INVALIDPOINTER;
      // New names get ids from propidNameFirst upward, and the ids below PID_FIRST_USABLE are
      // taken by the dictionary and the code page.
      if (rgpspec[i].ulKind == PRSPEC_LPWSTR && propidNameFirst < PID_FIRST_USABLE) return STG_E_INVALIDPARAMETER;
      // The dictionary is generated from names_ in Flush, so it cannot be written as a value.
      if (rgpspec[i].ulKind == PRSPEC_PROPID && (rgpspec[i].propid == PID_DICTIONARY)) return STG_E_INVALIDPARAMETER;
      if (rgpspec[i].ulKind != PRSPEC_LPWSTR && rgpspec[i].ulKind != PRSPEC_PROPID) return STG_E_INVALIDPARAMETER;
      if (!Storable(rgpropvar[i])) return STG_E_INVALIDPARAMETER;
    }
    try {
      for (ULONG i = 0; i < cpspec; ++i) {
        PROPID id;
        if (!Resolve(rgpspec[i], &id)) {
          // An unknown name gets a new id, no lower than the caller's minimum and above the
          // ordinary ids in use. With ids 2 and 5 taken, a minimum of 2 gives 6 and a minimum of
          // 100 gives 100.
          id = std::max<PROPID>(propidNameFirst, NextFreeId());
          names_[id] = std::u16string(rgpspec[i].lpwstr, WideLength(rgpspec[i].lpwstr));
        }
        if (id == PID_CODEPAGE) {
          // The code page can change only while no values are stored. Within one call it therefore
          // has to come before the first property that stores a value.
          if (rgpropvar[i].vt != VT_I2 || !values_.empty()) return STG_E_INVALIDPARAMETER;
          code_page_ = static_cast<uint16_t>(rgpropvar[i].iVal);
          continue;
        }
        // Writing VT_EMPTY removes the value instead of storing an empty one.
        if (rgpropvar[i].vt == VT_EMPTY) {
          values_.erase(id);
          continue;
        }
        // The copy is completed before the map is touched, so a failed copy leaves the earlier
        // value of this id in place.
        auto owned = std::make_unique<OwnedValue>();
        if (HRESULT hr = PropVariantCopy(&owned->v, &rgpropvar[i]); FAILED(hr)) return hr;
        values_[id] = std::move(owned);
      }
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    dirty_ = true;
    return S_OK;
  }

  // Removes values but leaves names_ alone, so a later write under the same name resolves to the
  // same id. Specifiers that match nothing are skipped without an error.
  HRESULT DeleteMultiple(ULONG cpspec, const PROPSPEC rgpspec[]) override {
    if (cpspec && !rgpspec) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpspec; ++i) {
      PROPID id;
      if (Resolve(rgpspec[i], &id)) values_.erase(id);
    }
    dirty_ = true;
    return S_OK;
  }

  // Gives each found name as a new string that the caller owns, and null for an id without a name.
  // S_FALSE means that no id had one.
  HRESULT ReadPropertyNames(ULONG cpropid, const PROPID rgpropid[], LPOLESTR rglpwstrName[]) override {
    if (cpropid && (!rgpropid || !rglpwstrName)) return STG_E_INVALIDPOINTER;
    bool any = false;
    for (ULONG i = 0; i < cpropid; ++i) {
      rglpwstrName[i] = nullptr;
      auto it = names_.find(rgpropid[i]);
      if (it == names_.end()) continue;
      rglpwstrName[i] = AllocWide(it->second);
      if (!rglpwstrName[i]) return STG_E_INSUFFICIENTMEMORY;
      any = true;
    }
    return any ? S_OK : S_FALSE;
  }

  // Names are independent of values: an id may be named before it has a value, and naming it again
  // replaces the old name.
  HRESULT WritePropertyNames(ULONG cpropid, const PROPID rgpropid[], const LPOLESTR rglpwstrName[]) override {
    if (cpropid && (!rgpropid || !rglpwstrName)) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpropid; ++i) {
      if (!rglpwstrName[i] || rgpropid[i] < PID_FIRST_USABLE) return STG_E_INVALIDPARAMETER;
      names_[rgpropid[i]] = std::u16string(rglpwstrName[i], WideLength(rglpwstrName[i]));
    }
    dirty_ = true;
    return S_OK;
  }

  // The values stay and can still be reached by id; lookups by the erased names no longer find
  // them.
  HRESULT DeletePropertyNames(ULONG cpropid, const PROPID rgpropid[]) override {
    if (cpropid && !rgpropid) return STG_E_INVALIDPOINTER;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    for (ULONG i = 0; i < cpropid; ++i) names_.erase(rgpropid[i]);
    dirty_ = true;
    return S_OK;
  }

  // The commit flags are ignored. Without pending edits the stream is not touched.
  HRESULT Commit(DWORD) override { return dirty_ ? Flush() : S_OK; }

  HRESULT Revert() override {
    // Cleared before the reload, so that a failing Load does not leave the destructor writing out
    // a half-read set. Load(false) accepts a stream in which this set has not been written yet.
    dirty_ = false;
    return Load(false);
  }

  HRESULT Enum(IEnumSTATPROPSTG** out) override;

  HRESULT SetTimes(const FILETIME*, const FILETIME*, const FILETIME*) override { return S_OK; }

  HRESULT SetClass(REFCLSID clsid) override {
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    clsid_ = clsid;
    dirty_ = true;
    return S_OK;
  }

  HRESULT Stat(STATPROPSETSTG* st) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATPROPSETSTG{};
    st->fmtid = fmtid_;
    st->clsid = clsid_;
    // Derived from the current code page, not from the creation flags, so a set stored in any page
    // other than Unicode reports PROPSETFLAG_ANSI.
    st->grfFlags = code_page_ == ps::kCodePageUnicode ? PROPSETFLAG_DEFAULT : PROPSETFLAG_ANSI;
    st->dwOSVersion = header_.os_version;
    return S_OK;
  }

  // One entry of an enumeration, copied out of the maps so that later edits do not affect it.
  // named separates a property without a name from one whose name is the empty string.
  struct Listed {
    PROPID id;
    VARTYPE vt;
    std::u16string name;
    bool named;
  };
  // Walks values_, so the entries come in ascending id order and a name without a value is not
  // listed.
  std::vector<Listed> List() const {
    std::vector<Listed> out;
    for (const auto& [id, value] : values_) {
      auto n = names_.find(id);
      out.push_back({id, value->v.vt, n == names_.end() ? std::u16string() : n->second, n != names_.end()});
    }
    return out;
  }

 private:
  // The low two bits of the mode hold the access: STGM_READ is 0, STGM_WRITE 1 and STGM_READWRITE
  // 2. Sharing and creation bits do not matter here.
  bool CanRead() const { return (mode_ & 3) != STGM_WRITE; }
  bool CanWrite() const { return (mode_ & 3) != STGM_READ; }

  // Turns a specifier into an id. A numeric id succeeds even when no such property exists, so
  // callers still have to look it up. A name is compared with each entry of names_, and the lowest
  // id wins if two names match.
  bool Resolve(const PROPSPEC& spec, PROPID* id) const {
    if (spec.ulKind == PRSPEC_PROPID) {
      *id = spec.propid;
      return true;
    }
    if (spec.ulKind != PRSPEC_LPWSTR || !spec.lpwstr) return false;
    std::u16string want(spec.lpwstr, WideLength(spec.lpwstr));
    for (const auto& [pid, name] : names_) {
      if (name.size() != want.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        // Case is folded for A to Z only: "Title" matches "TITLE", while accented letters must
        // match exactly.
        auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        same = fold(name[i]) == fold(want[i]);
      }
      if (same) {
        *id = pid;
        return true;
      }
    }
    return false;
  }

  // One above the highest id found in either map. Names count as well, because a name can outlive
  // its value and its id must not go to another name. Ids from 0x80000000 up, where PID_LOCALE
  // lies, are passed over; otherwise a stored locale would push the next id to 0x80000001.
  PROPID NextFreeId() const {
    PROPID next = PID_FIRST_USABLE;
    for (const auto& [id, v] : values_)
      if (id < 0x80000000u) next = std::max(next, id + 1);
    for (const auto& [id, n] : names_)
      if (id < 0x80000000u) next = std::max(next, id + 1);
    return next;
  }

  HRESULT Decode(const ps::SectionView& section) {
    // The code page is found in a pass of its own, because the dictionary and the texts need it
    // and may come before it in the section. A section without one is read as Windows-1252.
    code_page_ = ps::kCodePageWindows1252;
    for (const ps::PropertyView& p : section.properties) {
      if (p.id == ps::kPidCodePage && (p.type == VT_I2 || p.type == VT_UI2) && p.size >= 2)
        code_page_ = little_endian::U16(p.data);
    }
    for (const ps::PropertyView& p : section.properties) {
      if (p.id == ps::kPidCodePage) continue;
      if (p.id == ps::kPidDictionary) {
        DecodeDictionary(p);
        continue;
      }
      auto owned = std::make_unique<OwnedValue>();
      PropertyReader r(p.data, p.size, code_page_);
      VARTYPE vt = static_cast<VARTYPE>(p.type);
      // The stored type is 32 bits wide and VARTYPE 16. Without the range test a type of 0x1001E
      // would be cut to 0x1E and read as VT_LPSTR.
      if (p.type > 0xFFFF || !DecodePropertyValue(r, vt, &owned->v, false)) {
        // A value of a type this layer does not carry, or one cut short, reads as absent.
        PropVariantClear(&owned->v);
        continue;
      }
      if (vt & VT_VECTOR) owned->v.vt = vt;
      values_[p.id] = std::move(owned);
    }
    return S_OK;
  }

  // Fills names_ from the id-to-name table. An entry cut short ends the reading, and the names
  // decoded before it are kept.
  void DecodeDictionary(const ps::PropertyView& p) {
    PropertyReader r(p.data, p.size, code_page_);
    uint32_t count;
    // An entry takes at least 8 bytes, an id and a length, so 40 remaining bytes allow at most 5
    // entries. A larger count is refused before the loop starts.
    if (!r.U32(&count) || count > r.left() / 8) return;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t id, length;
      if (!r.U32(&id) || !r.U32(&length)) return;
      const uint8_t* b;
      if (code_page_ == ps::kCodePageUnicode) {
        // In a Unicode set the length counts 16-bit units, not bytes. Comparing it with half of
        // what is left comes before the doubling.
        if (length > r.left() / 2 || !r.Bytes(static_cast<size_t>(length) * 2, &b)) return;
        std::u16string name;
        for (uint32_t k = 0; k < length; ++k) name.push_back(static_cast<char16_t>(little_endian::U16(b + 2 * k)));
        while (!name.empty() && name.back() == 0) name.pop_back();
        names_[id] = name;
        // Unicode names are padded to 4 bytes: a length of 3 takes 6 bytes and 2 of padding. Names
        // in other code pages follow each other without padding.
        r.Align4();
      } else {
        if (!r.Bytes(length, &b)) return;
        size_t n = length;
        while (n > 0 && b[n - 1] == 0) --n;
        names_[id] = Utf8ToUtf16(ps::DecodeText(b, n, code_page_));
      }
    }
  }

  // Rebuilds the stream from the other sections as they stand now and our section as held in
  // memory. A stream that cannot be parsed is not an error here; it is written anew.
  HRESULT Flush() {
    // Another set of the same stream may have been written since this one was read.
    if (HRESULT hr = ReadSections(false, false); FAILED(hr) && hr != STG_E_INVALIDHEADER) return hr;
    // The reading above has reset ours_index_, so a user-defined set that is not in the stream yet
    // is given its place behind the document summary again.
    if (ours_index_ < 0 && fmtid_ == FMTID_UserDefinedProperties) PlaceAfter(FMTID_DocSummaryInformation);
    std::vector<ps::RawProperty> props;
    if (!names_.empty()) {
      PropertyWriter w(code_page_);
      // The layout has to mirror DecodeDictionary: the count, then id, length and text for each
      // name. The length includes the terminator, so "ab" is written with length 3.
      w.U32(static_cast<uint32_t>(names_.size()));
      for (const auto& [id, name] : names_) {
        w.U32(id);
        if (code_page_ == ps::kCodePageUnicode) {
          w.U32(static_cast<uint32_t>(name.size() + 1));
          for (char16_t c : name) w.U16(c);
          w.U16(0);
          w.Align4();
        } else {
          std::vector<uint8_t> text = ps::EncodeText(Utf16ToUtf8(name), code_page_);
          w.U32(static_cast<uint32_t>(text.size() + 1));
          w.Bytes(text.data(), text.size());
          w.out.push_back(0);
        }
      }
      props.push_back({ps::kPidDictionary, 0, std::move(w.out)});
    }
    {
      PropertyWriter w(code_page_);
      w.U16(static_cast<uint16_t>(code_page_));
      props.push_back({ps::kPidCodePage, VT_I2, std::move(w.out)});
    }
    for (const auto& [id, value] : values_) {
      PropertyWriter w(code_page_);
      if (!EncodePropertyValue(w, value->v, false)) continue;
      props.push_back({id, value->v.vt, std::move(w.out)});
    }
    // Works on a copy, so others_ keeps an empty placeholder for our section and not a second copy
    // of its data.
    std::vector<ps::Section> sections = others_;
    ps::Section ours{fmtid_, std::move(props)};
    // Our section goes back to the index it was read from, which keeps the order of the sections.
    // A set without a place is appended.
    if (ours_index_ >= 0 && static_cast<size_t>(ours_index_) < sections.size()) {
      sections[ours_index_] = std::move(ours);
    } else {
      ours_index_ = static_cast<int>(sections.size());
      sections.push_back(std::move(ours));
      others_.push_back({fmtid_, {}});
    }
    ps::StreamHeader header = header_;
    header.clsid = clsid_;
    std::vector<uint8_t> bytes = ps::Encode(header, sections);
    LARGE_INTEGER zero{};
    if (HRESULT hr = stream_->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
    ULONG put = 0;
    if (HRESULT hr = stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put); FAILED(hr)) return hr;
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    // A shorter result would leave old bytes behind it: 600 bytes written over 900 leave 300 to
    // cut off.
    if (HRESULT hr = stream_->SetSize(size); FAILED(hr)) return hr;
    // Reached only after each step has succeeded, so a failed write stays pending for the next
    // Commit or the destructor.
    dirty_ = false;
    return S_OK;
  }

  ComPtr<IStream> stream_;
  FMTID fmtid_;
  DWORD mode_;
  // Creation flags, read by StartEmpty alone.
  DWORD flags_;
  CLSID clsid_{};
  uint32_t code_page_ = ps::kCodePageUnicode;
  ps::StreamHeader header_;
  std::map<PROPID, std::unique_ptr<OwnedValue>> values_;
  // May hold ids that have no entry in values_, and the other way round.
  std::map<PROPID, std::u16string> names_;
  std::vector<ps::Section> others_;  // every section of the stream in order; ours is a placeholder
  // Index into others_, or -1 while the stream has no section for this set.
  int ours_index_ = -1;
  bool dirty_ = false;
};

// Tells the snapshot enumerator how to turn a Listed entry into a STATPROPSTG. Hand allocates the
// name for the receiver, and Take frees it again when an item has to be withdrawn.
struct PropertyItems : ArrayWhenCountedArguments<STG_E_INVALIDPOINTER> {
  using Item = STATPROPSTG;
  using Stored = PropertyStorageImpl::Listed;
  static HRESULT Hand(const Stored& e, Item* out) {
    out->propid = e.id;
    out->vt = e.vt;
    out->lpwstrName = nullptr;
    // The name pointer stays null for a property without a name. An allocation failure also leaves
    // it null, so Take can be applied to the item.
    if (e.named && !(out->lpwstrName = AllocWide(e.name))) return STG_E_INSUFFICIENTMEMORY;
    return S_OK;
  }
  static void Take(Item& item) {
    CoTaskMemFree(item.lpwstrName);
    item.lpwstrName = nullptr;
  }
};
using PropertyEnum = SnapshotEnumerator<IEnumSTATPROPSTG, PropertyItems>;

// Enumerates a copy of the list made now. A thrown bad_alloc and a null result from Create both
// end as STG_E_INSUFFICIENTMEMORY.
HRESULT PropertyStorageImpl::Enum(IEnumSTATPROPSTG** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  try {
    *out = PropertyEnum::Create(List());
  } catch (const std::bad_alloc&) {
    *out = nullptr;
  }
  return *out ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

std::u16string StreamNameOf(const FMTID& fmtid) {
  OLECHAR name[32];
  FmtIdToPropStgName(&fmtid, name);
  return std::u16string(name);
}

}  // namespace

// Opens or creates the stream, sets up the object and commits once, so the stream already holds
// the section when the caller gets the interface.
HRESULT PropertySetCreate(IStorage* storage, REFFMTID rfmtid, const CLSID* pclsid, DWORD flags, DWORD mode,
                          IPropertyStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (flags & PROPSETFLAG_NONSIMPLE) return STG_E_UNIMPLEMENTEDFUNCTION;
  // Creating a set writes to the stream, so read-only access is refused at once.
  if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
  std::u16string name = StreamNameOf(rfmtid);
  const bool second = rfmtid == FMTID_UserDefinedProperties;
  ComPtr<IStream> stream;
  // Write-only access is widened for the stream, because Flush reads the existing sections before
  // it writes. The object still gets the original mode and goes on refusing ReadMultiple.
  DWORD access = (mode & 3) == STGM_WRITE ? STGM_READWRITE : (mode & 3);
  HRESULT hr;
  if (second) {
    // The user-defined set is the second section of the document summary stream.
    hr = storage->OpenStream(name.c_str(), nullptr, access | STGM_SHARE_EXCLUSIVE, 0, stream.put());
    // STGM_CREATE is left out here: it asks for replacement of an existing stream, and this one
    // may hold the document summary.
    if (FAILED(hr)) hr = storage->CreateStream(name.c_str(), access | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
  } else {
    hr = storage->CreateStream(name.c_str(), access | STGM_SHARE_EXCLUSIVE | (mode & STGM_CREATE), 0, 0, stream.put());
  }
  if (FAILED(hr)) return hr;
  try {
    auto* ps = new PropertyStorageImpl(std::move(stream), rfmtid, mode, flags);
    // Takes over the new object's reference, so that the early returns below release it. Detach
    // then passes that reference to the caller.
    ComPtr<IPropertyStorage> keep = ComPtr<IPropertyStorage>::Adopt(ps);
    if (second) {
      // Load has to come before PlaceAfter, which looks for the document summary among the
      // sections just read.
      if (HRESULT h = ps->Load(false); FAILED(h)) return h;
      ps->PlaceAfter(FMTID_DocSummaryInformation);
    }
    ps->StartEmpty(pclsid);
    if (HRESULT h = ps->Commit(0); FAILED(h)) return h;
    *out = keep.Detach();
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

// Succeeds only if the stream exists and contains a section for this identifier; otherwise out
// stays null.
HRESULT PropertySetOpen(IStorage* storage, REFFMTID rfmtid, DWORD mode, IPropertyStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  std::u16string name = StreamNameOf(rfmtid);
  ComPtr<IStream> stream;
  DWORD access = mode & 3;
  if (HRESULT hr = storage->OpenStream(name.c_str(), nullptr, access | STGM_SHARE_EXCLUSIVE, 0, stream.put());
      FAILED(hr))
    return hr;
  try {
    auto* ps = new PropertyStorageImpl(std::move(stream), rfmtid, mode, 0);
    ComPtr<IPropertyStorage> keep = ComPtr<IPropertyStorage>::Adopt(ps);
    if (HRESULT hr = ps->Load(true); FAILED(hr)) return hr;
    *out = keep.Detach();
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

HRESULT PropertySetDelete(IStorage* storage, REFFMTID rfmtid) {
  std::u16string name = StreamNameOf(rfmtid);
  return storage->DestroyElement(name.c_str());
}

}  // namespace lumen::storage
