// Writing a V8 design file: every stream and storage the reader keeps, each element list deflated
// into the "$1" stream of its storage. Any step that fails fails the save.
#include <cstdio>
#include <string>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_file.h"
#include "core/dgn_stream.h"
#include "core/dgn_zstream.h"
#include "elements/dgn_design_file_header.h"
#include "elements/dgn_model_header.h"
#include "kernel/little_endian.h"
#include "storage/cfb.h"

namespace dgn {
namespace {

namespace le = lumen::little_endian;

bool WritePlain(CfbStorageStack* stack, const char* name, const uint8_t* data, uint32_t size) {
  DgnStorageStream stream(stack, name, true);
  return !stream.HasFailed() && (size == 0 || stream.Write(data, size));
}

bool WriteDeflated(DgnZStream& zstream, CfbStorageStack* stack, const char* name, const DgnByteBuffer& data,
                   const uint8_t* plain = nullptr, uint32_t plain_size = 0) {
  DgnStorageStream stream(stack, name, true);
  if (stream.HasFailed() || (plain_size && !stream.Write(plain, plain_size))) return false;
  return zstream.CompressAll(&stream, data);
}

}  // namespace

bool DgnFile::WriteElementList(CfbStorageStack* stack, DgnZStream& zstream, int32_t list, int32_t model) {
  DgnByteBuffer records(0x100000);
  uint32_t count = 0;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() != kElementNode) continue;
    auto* element = static_cast<DgnElement*>(node);
    if (element->IsDeleted() || element->GetList() != list || (list != kListNonModel && element->GetModelIndex() != model)) {
      continue;
    }
    // A design file header read from V7 has no V8 form: the saved file goes without one.
    if (!v8_ && element->GetType() == kTypeDesignFileHeader) continue;
    DgnRecordWriter writer(records);
    // An element that cannot write its record fails the save rather than vanish from the file.
    if (!element->WriteV8(writer)) return false;
    ++count;
    ++elements_written_;
  }
  const auto kept = storage_kept_.find({list == kListNonModel ? -1 : model, list});
  if (kept != storage_kept_.end() && !dgn_write_kept_entries(stack, kept->second)) return false;
  if (count == 0) return true;
  uint8_t header[16];
  le::PutU32(header, count);
  le::PutU32(header + 4, 3);
  le::PutU32(header + 8, 1);
  le::PutU32(header + 12, count);
  return WriteDeflated(zstream, stack, "$1", records, header, sizeof header);
}

bool DgnFile::WriteModel(CfbStorageStack* stack, DgnZStream& zstream, int32_t model, DgnModelHeader* header) {
  char name[16];
  std::snprintf(name, sizeof name, "#%06i", model);
  if (!stack->CreateStorageA(name)) return false;
  bool ok = true;
  for (auto [storage, list] : {std::pair{"Dgn^G", kListGraphic}, std::pair{"Dgn^C", kListControl}}) {
    ok = ok && stack->CreateStorageA(storage) && WriteElementList(stack, zstream, list, model);
    ok = stack->CloseStorage() && ok;
  }
  auto buffer = model_buffers_.find(model);
  if (ok && buffer != model_buffers_.end()) {
    // The 4096 bytes before the model header record stay as read; the record is written anew.
    DgnByteBuffer contents(0x10000);
    ok = contents.Append(buffer->second->GetData(), static_cast<int32_t>(kModelRecordOffset));
    DgnRecordWriter writer(contents);
    ok = ok && header->WriteV8(writer) && WriteDeflated(zstream, stack, "Dgn~Mh", contents);
  }
  if (auto kept = model_kept_.find(model); ok && kept != model_kept_.end()) ok = dgn_write_kept_entries(stack, kept->second);
  return stack->CloseStorage() && ok;
}

bool DgnFile::WriteV8Storage(CfbStorageStack* stack) {
  DgnZStream zstream;
  if (!header_ || header_->GetLength() <= 20) return false;
  int32_t highest = 0;
  for (const auto& [model, header] : model_headers_) highest = header ? model : highest;
  uint8_t* fields = header_->GetData();
  le::PutU32(fields + 308, static_cast<uint32_t>(highest));
  le::PutU32(fields + 312, value_312_);
  le::PutU64(fields + 316, next_element_id_);
  le::PutU32(fields + 332, value_332_);
  le::PutU32(fields + 292, is_3d_ ? 1 : 0);
  DgnByteBuffer rest(0x10000);
  rest.Append(fields + 20, header_->GetLength() - 20);
  bool ok = WriteDeflated(zstream, stack, "Dgn~H", rest, fields, 20);
  if (ok && s_ && s_->GetLength()) ok = WritePlain(stack, "Dgn~S", s_->GetData(), s_->GetLength());
  if (ok && mf_) ok = WriteDeflated(zstream, stack, "Dgn~Mf", *mf_);
  if (ok && summary_ && summary_->GetLength()) {
    ok = WritePlain(stack, "\005SummaryInformation", summary_->GetData(), summary_->GetLength());
  } else if (ok && !v8_) {
    ok = WriteV7Summary(stack);
  }
  if (ok && document_summary_ && document_summary_->GetLength()) {
    ok = WritePlain(stack, "\005DocumentSummaryInformation", document_summary_->GetData(),
                    document_summary_->GetLength());
  }
  static const char kToolkitMark[64] = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\0...............................";
  ok = ok && WritePlain(stack, "DgnTk", reinterpret_cast<const uint8_t*>(kToolkitMark), sizeof kToolkitMark);
  if (ok && ((index_ && index_->GetLength()) || !index_kept_.empty())) {
    ok = stack->CreateStorageA("Dgn^Ix");
    if (ok && index_ && index_->GetLength()) ok = WriteDeflated(zstream, stack, "Dgn~Mix", *index_);
    ok = ok && dgn_write_kept_entries(stack, index_kept_);
    ok = stack->CloseStorage() && ok;
  }
  ok = ok && stack->CreateStorageA("Dgn^Nm") && WriteElementList(stack, zstream, kListNonModel, 0);
  ok = ok && stack->CloseStorage() && stack->CreateStorageA("Dgn-Md");
  for (const auto& [model, header] : model_headers_) {
    if (ok && header) ok = WriteModel(stack, zstream, model, header);
  }
  ok = ok && stack->CloseStorage();
  return ok && dgn_write_kept_entries(stack, kept_);
}

bool DgnFile::SaveAs(const char16_t* path) {
  if (failed_ || !loaded_ || !path || !kept_every_entry_) return false;
  elements_written_ = 0;
  CfbStorageStack* stack = cfb_stack_create(path);
  if (!stack) return false;
  const bool written = WriteV8Storage(stack);
  // The file is written back at its close; a failure there fails the save too. A write that failed
  // earlier leaves what is at the path as it was.
  bool closed = false;
  if (written) {
    closed = stack->CloseFile();
  } else {
    stack->AbandonFile();
  }
  stack->Destroy();
  return written && closed;
}

}  // namespace dgn
