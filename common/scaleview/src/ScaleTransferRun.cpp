#include "common/scaleview/ScaleTransferRun.h"

#include <wx/weakref.h>

#include "common/progress/TransferProgressDlg.h"
#include "common/scaleview/ScaleListCtrl.h"

std::vector<int> FailedOnDeclare(const CTransferProgressDlg& dlg, const std::function<std::vector<int>()>& unfinished)
{
    return dlg.TimedOut() && unfinished ? unfinished() : std::vector<int>();
}

int RunScaleTransfer(CTransferProgressDlg& dlg, CScaleListCtrl& list, const ScaleTransferRun& run)
{
    // Many scales change their states with every frame: the rows show them together, every
    // so often, instead of drawing the list anew for each.
    list.BeginTransfer();
    const wxWeakRef<CScaleListCtrl> alive(&list);
    dlg.SetStallHook(run.stallText);
    // Once the transfer is declared failed, no scale is written to, even while its box is open,
    // and the list says which scales failed while the box says why.
    dlg.SetFailHook([&dlg, alive, run] {
        if (alive)
            alive->MarkFailed(FailedOnDeclare(dlg, run.unfinished));
        if (run.stopHost)
            run.stopHost();
    });
    const int code = run.modeless ? dlg.RunModeless(run.text, run.mode, run.tick)
                                  : dlg.Run(run.text, run.mode, run.tick);
    dlg.SetStallHook({});
    dlg.SetFailHook({});
    if (alive)
        alive->EndTransfer(FailedOnDeclare(dlg, run.unfinished));
    return code;
}
