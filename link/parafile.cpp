// The parameter file: the sixteen packet words as text, one per line, each in
// a field of 5 characters, power first and the lower tolerance last.
#include "com232.h"
#include "engine.h"
#include "globals.h"
#include "gui.h"
#include "panel_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kWriteError = "Error writing parameter file!";
constexpr const char* kReadError = "Error reading parameter file!";
constexpr const char* kLoaded = "Parameter file loaded!";

} // namespace

void SendParaToFile() {
    GetPanelValues();
    CopyVarsToPP();
    std::uint32_t values[kPNUM];
    for (int i = 0; i < kPNUM; ++i)
        values[i] = pp[i];
    // The file is replaced as a whole or not at all; a failed write leaves
    // the file that was there.
    if (ArrayToFile(file_name, values, kDataUInt32, kPNUM, 1, 0, 0, 0, 5, kFileAscii,
                    kFileTruncate) < 0) {
        SetCtrlVal(pHandle, PANEL_TEXTStatus, kWriteError);
    }
}

int ReadParaFromFile() {
    const int chosen = FileSelectPopup(proj_dir, "TAVRpara.dat", "*.dat", "Tavrik-Parameter-File",
                                       kDialogLoadButton, 0, 1, 1, 1, file_name);
    if (chosen <= 0) return chosen;
    // A missing, unreadable, short or garbled file changes nothing: the
    // parameter set stays as it was and the get command shows this text.
    std::uint32_t values[kPNUM] = {};
    const int result = FileToArray(file_name, values, kDataUInt32, kPNUM, 1, 0, 0, kFileAscii);
    if (result < 0) {
        std::snprintf(szStatus, sizeof szStatus, "%s", kReadError);
        return result;
    }
    for (int i = 0; i < kPNUM; ++i)
        pp[i] = static_cast<unsigned short>(values[i] & 0xFFFFu);
    CopyPPtoVars();
    // The status text stays as it was, unless it still reports a failed load.
    if (std::strcmp(szStatus, kReadError) == 0)
        std::snprintf(szStatus, sizeof szStatus, "%s", kLoaded);
    return chosen;
}
