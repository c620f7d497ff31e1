// The link panel: the port, the scale's protocol and what the grids and the report get of it.
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "Controls.h"
#include "PelmoraApp.h"
#include "Pictures.h"
#include "Resources.h"
#include "Views.h"
#include "common/PluginApi.h"
#include "platform/textconv.h"
#include "platform/ui.h"
#include "serial/Serial.h"

namespace pelmora {

namespace {

enum {
    IDC_PORT_LIST = 1040,
    IDC_SPEED_LIST = 1003,
    IDC_CONNECT = 1024,
    IDC_DISCONNECT = 1027,
    IDC_UPLOAD = 1025,
    IDC_DOWNLOAD = 1026,
    IDC_LAMP = 1070,
};

constexpr int kIngredientLastNumber = 200;
constexpr std::chrono::milliseconds kReconnectPause{100};

}  // namespace

Cscale_edit_left::Cscale_edit_left(wxWindow* parent, const CommSettings& settings)
    : wxPanel(parent, 134), m_settings(settings), m_link(*this, [] { return std::chrono::steady_clock::now(); }),
      m_pollTimer([this] { OnPollTimer(); }), m_reconnectTimer(this)
{
    m_hwnd.proc = &Cscale_edit_left::Proc;
    m_hwnd.owner = this;
    m_hwnd.window = this;
    SetBackgroundColour(*wxWHITE);
    SetFont(wxFont(wxFontInfo(9).FaceName("Arial Narrow")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_ports = new wxChoice(this, IDC_PORT_LIST);
    for (int i = 1; i <= 4; ++i)
        m_ports->Append(wxString::Format("COM%d", i));
    m_speeds = new wxChoice(this, IDC_SPEED_LIST);
    for (const char* speed : {"9600", "19200", "38400", "57600", "115200"})
        m_speeds->Append(speed);
    m_ports->SetStringSelection(wxString::Format("COM%d", settings.portIndex + 1));
    m_speeds->SetStringSelection(wxString::Format("%ld", static_cast<long>(settings.baudRate)));
    m_lamp = new wxStaticBitmap(this, IDC_LAMP, MakeLinkLamp(false));
    m_connect = new wxButton(this, IDC_CONNECT, FromUtf8("연결"));
    m_disconnect = new wxButton(this, IDC_DISCONNECT, FromUtf8("연결 해제"));
    m_upload = new wxButton(this, IDC_UPLOAD, FromUtf8("업로드"));
    m_download = new wxButton(this, IDC_DOWNLOAD, FromUtf8("다운로드"));
    m_upload->Disable();
    m_download->Disable();

    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(m_ports, 1, wxRIGHT, 4);
    line->Add(m_lamp, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(line, 0, wxEXPAND | wxALL, 6);
    top->Add(m_speeds, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    // One under the other, each as wide as the longest caption it takes on the way (the
    // download's "Download Ready"), which two side by side in the pane cut.
    const std::pair<wxButton*, std::vector<wxString>> captions[] = {
        {m_connect, {m_connect->GetLabel()}},
        {m_disconnect, {m_disconnect->GetLabel()}},
        {m_upload, {m_upload->GetLabel(), "Upload"}},
        {m_download, {m_download->GetLabel(), "Download", "Download Ready"}},
    };
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (const auto& [button, texts] : captions) {
        wxSize least = button->GetBestSize();
        for (const wxString& text : texts)
            least.IncTo(button->GetSizeFromTextSize(button->GetTextExtent(text)));
        button->SetMinSize(least);
        buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
    }
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);

    m_connect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Connect(); });
    m_disconnect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Disconnect(); });
    m_upload->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Upload(); });
    m_download->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Download(); });
    Bind(wxEVT_TIMER, &Cscale_edit_left::OnReconnectTimer, this, m_reconnectTimer.GetId());
}

Cscale_edit_left::~Cscale_edit_left()
{
    m_reconnectTimer.Stop();
    // The window may go without a close that could wait: no record is left half sent.
    ReadyToClose(false);
    m_pollTimer.Stop();
    m_hwnd.proc = nullptr;
    m_hwnd.owner = nullptr;
    m_port.reset();
    if (m_progress != nullptr)
        m_progress->Destroy();
}

void Cscale_edit_left::Attach(Cplu_edit* grid, Cplu_report* report, wxStatusBar* status)
{
    m_grid = grid;
    m_report = report;
    m_status = status;
}

bool Cscale_edit_left::PortWriter::WriteByte(std::uint8_t byte)
{
    return m_panel.m_port != nullptr && m_panel.m_port->WriteChar(byte) != 0;
}

LRESULT Cscale_edit_left::Proc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    auto* self = static_cast<Cscale_edit_left*>(hwnd->owner);
    if (self != nullptr && msg == UM_SERIAL_DATA)
        self->OnSerialData();
    return 0;
}

void Cscale_edit_left::OnSerialData()
{
    // Each run of bytes with the time the port received it: the link's time-outs and
    // silences are judged by that, not by when this thread got round to them.
    std::uint8_t bytes[256];
    std::chrono::steady_clock::time_point receivedAt;
    while (m_port != nullptr) {
        const int count = m_port->GetRxBlock(bytes, sizeof bytes, receivedAt);
        if (count <= 0)
            break;
        m_link.Receive(bytes, static_cast<std::size_t>(count), receivedAt);
    }
    SchedulePoll();
}

void Cscale_edit_left::ShowLamp()
{
    const bool open = m_port != nullptr;
    m_lamp->SetBitmap(MakeLinkLamp(open));
    m_ports->Enable(!open);
    m_speeds->Enable(!open);
}

void Cscale_edit_left::ShowStatus(const wxString& text)
{
    if (m_status != nullptr)
        m_status->SetStatusText(text, 0);
}

void Cscale_edit_left::Connect()
{
    // The port of a download stays until its row is out.
    if (Downloading())
        return;
    Disconnect();
    const long baud = std::atol(m_speeds->GetStringSelection().utf8_str());
    const wxString portText = m_ports->GetStringSelection();
    int number = portText.length() >= 4 ? static_cast<int>(portText[3].GetValue()) - '0' : 1;
    if (number <= 0)
        number = 1;
    m_settings.baudRate = static_cast<std::uint32_t>(baud);
    m_settings.portIndex = static_cast<std::uint8_t>(number - 1);

    auto port = std::make_unique<Cserial>(PelmoraSerialSettings());
    port->SetProgramDirectory(ProgramFolder());
    port->SetNotify(&m_hwnd, UM_SERIAL_DATA, UM_SERIAL_CLOSED);
    port->SetHandshake(0, 0, 0);
    port->SetLineParameters(number - 1, static_cast<int>(baud), 8, ONESTOPBIT, NOPARITY);
    if (port->OpenPort() != 0) {
        m_port = std::move(port);
        m_port->StartReader();
        m_port->ResumeReader();
        m_link.SetPort(&m_writer);
        m_link.SetLineSpeed(baud);
        ShowStatus(wxString::Format("COM%d:%ld", number, baud));
        Beep(1000, 200);
    } else {
        ShowStatus(wxString::Format(FromUtf8(PelmoraText(IDS_PORT_OPEN_FAILED)), number, FromUtf8(port->LastErrorText())));
        Beep(2000, 100);
    }
    ShowLamp();
    if (!SaveCommConfig(ProgramFolder(), m_settings).ok())
        ShowStatus(wxString::Format(FromUtf8(PelmoraText(IDS_FILE_WRITE_FAILED)), "Pelmora.cfg"));
    m_upload->Enable();
    m_download->Enable();
}

void Cscale_edit_left::Disconnect()
{
    if (m_reconnecting) {
        m_reconnectTimer.Stop();
        m_reconnecting = false;
        m_pendingRows.clear();
        DownloadEnded(false);
    }
    if (m_link.Downloading()) {
        // The scale takes a row only whole: the port closes once the row on the line is out.
        m_disconnectAfterRow = true;
        m_link.StopAfterRow();
        SchedulePoll();
        return;
    }
    DisconnectNow();
}

void Cscale_edit_left::DisconnectNow()
{
    m_disconnectAfterRow = false;
    if (m_port == nullptr)
        return;
    // An upload on this port ends with it.
    m_link.Disconnect();
    m_port->ClosePort();
    m_port.reset();
    ShowLamp();
    // The pane said the port and speed while connected; it must not go on saying so.
    ShowStatus(wxString::Format(FromUtf8(PelmoraText(IDS_PORT_CLOSED)), m_settings.portIndex + 1));
}

void Cscale_edit_left::Upload()
{
    if (m_grid == nullptr)
        return;
    if (m_grid->GetEditMode() != 0) {
        MessageBox(&m_hwnd, "현재 지원되지 않는 기능입니다.", "Pelmora", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_link.Uploading() || Downloading() || !m_grid->CommitOpenEdits())
        return;
    if (m_port == nullptr) {
        ShowStatus(FromUtf8(PelmoraText(IDS_PORT_NOT_OPEN)));
        return;
    }
    // The scale's PLUs take the place of the rows: unsaved ones are asked about first.
    if (!m_grid->MayReplacePluRows())
        return;
    // The answers go to the PLU grid whatever grid is shown later; a failed upload gives
    // the grid back as it was.
    m_gridBeforeUpload = m_grid->PluGridCells();
    m_modifiedBeforeUpload = m_grid->IsModified();
    m_uploadedCount = 0;
    m_grid->ClearPluGrid();
    m_download->Disable();
    m_link.StartUpload();
    SchedulePoll();
}

void Cscale_edit_left::Download()
{
    if (m_grid == nullptr || m_link.Uploading() || Downloading() || !m_grid->CommitOpenEdits())
        return;
    if (m_port == nullptr) {
        ShowStatus(FromUtf8(PelmoraText(IDS_PORT_NOT_OPEN)));
        return;
    }
    // The grid shown now decides, for the whole download.
    wxGrid* grid = m_grid->GetActiveGrid();
    const bool ingredients = grid->GetName() == "Ingredient";
    const int lastRow = grid->GetNumberRows();
    // A code the scale cannot hold would reach it as another one: nothing goes until it is
    // put right.
    if (const int bad = ingredients ? -1 : m_grid->FirstOversizeContainerRow(true); bad >= 0) {
        grid->SetGridCursor(bad, FieldColumn(7));
        grid->MakeCellVisible(bad, FieldColumn(7));
        MessageBox(&m_hwnd, PelmoraText(IDS_CONTAINER_RANGE), "Pelmora", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<DownloadRow> rows;
    for (int row = 1; row <= lastRow; ++row) {
        if (ingredients) {
            IngredientLines lines;
            const int number = m_grid->GetIngredientLines(row, lines);
            if (number < 1 || number > kIngredientLastNumber)
                continue;
            char text[kIngredientLineSize * kIngredientLineCount];
            for (std::size_t k = 0; k < kIngredientLineCount; ++k)
                std::memcpy(text + k * kIngredientLineSize, lines.lines[k].data(), kIngredientLineSize);
            rows.push_back({row, IngredientWriteCommand(number, text, sizeof text)});
        } else {
            const int number = m_grid->GetRowPluNumber(row);
            if (number < 1 || number > kUploadLastNumber)
                continue;
            std::uint8_t packed[kWireRecordSize] = {};
            if (m_grid->PackPluRecord(row, packed, sizeof packed) <= 0)
                std::memset(packed, 0, sizeof packed);
            const ScalePluBody body = MakeScalePluBody(packed);
            rows.push_back({row, PluWriteCommand(number, body.data(), body.size())});
        }
    }
    if (rows.empty()) {
        // "Download is complete!" would claim what did not happen.
        MessageBox(&m_hwnd, PelmoraText(IDS_DOWNLOAD_NOTHING), "Pelmora", MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_download->SetLabel("Download Ready");
    m_upload->Disable();
    // The line starts afresh: the port is closed and opened again, with a pause on either
    // side, before the first byte.
    DisconnectNow();
    m_pendingRows = std::move(rows);
    m_pendingLastRow = lastRow;
    m_reconnecting = true;
    m_reconnectTimer.StartOnce(static_cast<int>(kReconnectPause.count()));
}

void Cscale_edit_left::OnReconnectTimer(wxTimerEvent&)
{
    if (!m_reconnecting)
        return;
    m_reconnecting = false;
    Connect();
    std::vector<DownloadRow> rows = std::move(m_pendingRows);
    m_pendingRows.clear();
    if (m_port == nullptr) {
        DownloadEnded(false);
        return;
    }
    m_progress = new CDownloadProgressDlg(this);
    m_progress->Start(m_pendingLastRow);
    m_progress->Show();
    m_link.StartDownload(std::move(rows), kReconnectPause);
    SchedulePoll();
}

bool Cscale_edit_left::ReadyToClose(bool canWait)
{
    if (m_reconnecting) {
        // Nothing is on the line yet.
        m_reconnectTimer.Stop();
        m_reconnecting = false;
        m_pendingRows.clear();
        m_quiet = true;
        DownloadEnded(false);
        m_quiet = false;
    }
    if (!m_link.Downloading())
        return true;
    if (canWait) {
        m_closeAfterRow = true;
        m_link.StopAfterRow();
        SchedulePoll();
        return false;  // closed again when the download has ended
    }
    m_quiet = true;
    m_link.StopAfterRow();
    for (int guard = 0; guard < 100000 && m_link.Downloading(); ++guard) {
        if (const auto due = m_link.NextDue())
            std::this_thread::sleep_until(*due);
        m_link.Poll();
    }
    m_quiet = false;
    return true;
}

void Cscale_edit_left::SchedulePoll()
{
    const auto due = m_link.NextDue();
    if (!due) {
        m_pollTimer.Stop();
        return;
    }
    m_pollTimer.StartAt(*due);
}

void Cscale_edit_left::OnPollTimer()
{
    // What the port has received by now is taken first, whether or not the queue of received
    // bytes has come round: an answer that came in time is never judged missing because this
    // thread was held up.
    if (m_port != nullptr)
        m_port->DeliverReceived();
    m_link.Poll();
    SchedulePoll();
}

void Cscale_edit_left::Status(const std::string& text) { ShowStatus(wxString::FromUTF8(text)); }

void Cscale_edit_left::Problem(LinkProblem problem, int number)
{
    unsigned id = IDS_UPLOAD_NO_ANSWER;
    switch (problem) {
    case LinkProblem::NoAnswer: id = IDS_UPLOAD_NO_ANSWER; break;
    case LinkProblem::Rejected: id = IDS_UPLOAD_REJECTED; break;
    case LinkProblem::Garbled: id = IDS_UPLOAD_GARBLED; break;
    case LinkProblem::Short: id = IDS_UPLOAD_SHORT; break;
    case LinkProblem::PortClosed: id = IDS_UPLOAD_PORT_CLOSED; break;
    case LinkProblem::WriteFailed: id = IDS_UPLOAD_WRITE_FAILED; break;
    case LinkProblem::DownloadWriteFailed: id = IDS_DOWNLOAD_WRITE_FAILED; break;
    }
    ShowStatus(wxString::Format(FromUtf8(PelmoraText(id)), number));
}

void Cscale_edit_left::UploadedPlu(const std::uint8_t* record, std::size_t length)
{
    m_grid->StoreUploadedPlu(record, length);
    m_grid->AppendUploadedPlu();
    ++m_uploadedCount;
}

void Cscale_edit_left::UploadEnded(bool ok)
{
    m_upload->SetLabel("Upload");
    m_download->Enable();
    std::vector<std::vector<std::string>> before = std::move(m_gridBeforeUpload);
    m_gridBeforeUpload.clear();
    if (m_grid == nullptr)
        return;
    if (ok && m_uploadedCount > 0) {
        m_grid->SetModified(true);  // the grid now holds the scale's PLUs, not the file's
        return;
    }
    // Part of the scale's PLUs would pass for all of them, and a Save would keep only those;
    // an empty answer would pass for an empty list.
    m_grid->RestorePluGrid(std::move(before));
    m_grid->SetModified(m_modifiedBeforeUpload);
    if (ok)
        MessageBox(&m_hwnd, PelmoraText(IDS_UPLOAD_NOTHING), "Pelmora", MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(&m_hwnd, PelmoraText(IDS_UPLOAD_FAILED), "Pelmora", MB_OK | MB_ICONSTOP);
}

void Cscale_edit_left::SaleFrame(const std::uint8_t* frame, std::size_t length)
{
    if (m_report != nullptr)
        m_report->AddSaleRecord(0, frame, length);
}

void Cscale_edit_left::SaleFramesDropped(std::size_t total)
{
    if (m_report != nullptr)
        m_report->ShowDroppedSales(total);
}

void Cscale_edit_left::DownloadStep(int row)
{
    if (m_progress != nullptr)
        m_progress->StepTo(row);
}

void Cscale_edit_left::DownloadEnded(bool ok)
{
    if (m_progress != nullptr) {
        m_progress->Hide();
        m_progress->Destroy();
        m_progress = nullptr;
    }
    m_download->SetLabel("Download");
    m_upload->Enable();
    if (m_disconnectAfterRow)
        DisconnectNow();
    if (m_closeAfterRow) {
        m_closeAfterRow = false;
        // Not from inside the link's own call.
        CallAfter([this] {
            if (wxWindow* top = wxGetTopLevelParent(this))
                top->Close();
        });
        return;
    }
    if (m_quiet)
        return;
    // The box may run a loop of its own: every state is settled before it shows.
    if (ok)
        MessageBox(&m_hwnd, "Download is complete!", "Pelmora", MB_OK);
    else
        MessageBox(&m_hwnd, PelmoraText(IDS_DOWNLOAD_FAILED), "Pelmora", MB_OK | MB_ICONSTOP);
}

}  // namespace pelmora
