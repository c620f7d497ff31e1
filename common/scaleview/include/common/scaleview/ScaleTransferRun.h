// An editor's transfer run in its progress dialog over its scale list: the list holds the
// states back while the transfer runs, and the scales that did not finish show their failure
// from the moment the transfer is given up, before its box is read.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CScaleListCtrl;
class CTransferProgressDlg;

struct ScaleTransferRun {
    std::string text;  // the status the dialog opens with (UTF-8)
    int mode = 0;      // 0 download, 1 upload: the bar's first position
    int tick = 0;      // [TIME] TIME_RETRY
    bool modeless = false;
    // Stops the host's links to every scale (LOCAL_DONE for all).
    std::function<void()> stopHost;
    // The scales the transfer had not finished with.
    std::function<std::vector<int>()> unfinished;
    // What the watchdog's box says of them.
    std::function<std::string()> stallText;
};

// Runs the dialog and returns its end code.
int RunScaleTransfer(CTransferProgressDlg& dlg, CScaleListCtrl& list, const ScaleTransferRun& run);

// The scales a declared failure names: those the watchdog gave up on; none when the user
// stopped the transfer.
std::vector<int> FailedOnDeclare(const CTransferProgressDlg& dlg, const std::function<std::vector<int>()>& unfinished);
