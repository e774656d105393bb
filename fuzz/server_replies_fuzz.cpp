// The server replies the control parses: the first byte picks the reply, the rest is its text.
#include <string>
#include <vector>

#include "control/core/scale_table.h"
#include "control/core/server_protocol.h"
#include "control/frame/main_frame.h"
#include "control/frame/zip_archive_dlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {  // "FileListZIP": the archive listing
      std::vector<lumen::control::ZipEntryInfo> entries;
      lumen::control::CMainFrame::ParseServerZipListing(reply, &entries);
      break;
    }
    case 1: {  // "GetCalibrationValues": the list of scales
      lumen::control::CScaleTable table;
      table.AddServerReply(reply);
      table.AddDefaultsWhenEmpty();
      break;
    }
    case 2:  // "?IsBusy"
      lumen::control::IsBusyAnswer(reply);
      break;
    default:  // status replies of the upload and file commands
      lumen::control::ReplyStatus(reply);
      lumen::control::ReplyStatusValue(reply);
      break;
  }
  return 0;
}
