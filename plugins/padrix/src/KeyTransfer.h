// The library's one transfer progress dialog, and the flag that tells whether it is showing.
#pragma once

class CTransferProgressDlg;

// Made on first use; DestroyProgressDlg (from CodeExit) takes it down before the library goes.
CTransferProgressDlg& ProgressDlg();
void DestroyProgressDlg();
extern int g_progressShowing;

// Test hook: with PADRIX_MODELESS_PROGRESS=1 in the environment, a transfer runs its progress
// dialog without a modal loop and closes it once the transfer has finished.
bool ModelessProgress();
