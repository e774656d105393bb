// Script statements shared by the script host tests.
#pragma once

#include <string>

namespace script_test {

// The statements that put the frame's bars, panes, tabs and status bar away, so that the document
// view fills the control's window.
inline const std::string kBareView =
    "StatusBar = false\n"
    "ShowCommandBar(0) = 1\nShowCommandBar(1) = 1\nShowCommandBar(2) = 1\nShowCommandBar(7) = 1\n"
    "ShowPane(0) = false\nShowPane(1) = false\nShowPane(2) = false\nShowPane(3) = false\nShowPane(4) = false\n"
    "FileTabs = false\nSingleDocumentMode = true\n";

}  // namespace script_test
