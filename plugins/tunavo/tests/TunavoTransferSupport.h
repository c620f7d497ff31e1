// Tunavo with the real host and simulated scales on 127.0.0.1: a scale list that names them,
// short retry and check times, and a progress dialog that runs without a modal loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "NetPanel.h"
#include "ScaleTransferFixture.h"
#include "TunavoTestSupport.h"
#include "common/progress/TransferProgressDlg.h"

// Runs action once, from the event loop, as soon as ready() holds (checked every 5 ms).
class WhenReady : public wxTimer {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action)
        : m_ready(std::move(ready)), m_action(std::move(action))
    {
        Start(5);
    }
    void Notify() override
    {
        if (!m_ready())
            return;
        Stop();
        m_action();
        m_done = true;
    }
    bool Done() const { return m_done; }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    bool m_done = false;
};

// The parameters of a busy shop, Hangul included, as code page 949 bytes.
inline tunavo::ParameterSettings ShopSettings()
{
    tunavo::ParameterSettings s = tunavo::DefaultParameterSettings();
    s.head1 = "Head line one";
    s.head2 = std::string(30, 'H');
    s.shop1 = Cp949("배우리 정육점");
    s.shop2 = Cp949("서울시 중구 123");
    const char* symbols[] = {"EA", "개", "봉", "팩", "kg", "pcs", "box", "병", "캔", "set"};
    for (int i = 0; i < tunavo::kSymbolCount; ++i)
        s.symbols[static_cast<std::size_t>(i)] = Cp949(symbols[i]);
    for (int i = 0; i < tunavo::kMonthCount; ++i)
        s.months[static_cast<std::size_t>(i)] = Cp949((std::to_string(i + 1) + "월").c_str());
    const char* days[] = {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"};
    for (int i = 0; i < tunavo::kWeekdayCount; ++i)
        s.weekdays[static_cast<std::size_t>(i)] = Cp949(days[i]);
    return s;
}

class TransferFixture : public ScaleTransferFixture<TunavoFixture> {
protected:
    TransferFixture() : ScaleTransferFixture("TUNAVO_MODELESS_PROGRESS", 9, IDD_TUNAVO_PROGRESS) {}

    const tunavo::ParameterTransfer& Transfer() const { return Dlg()->Transfer(); }
    // The image as the scale holds it.
    std::vector<std::uint8_t> Memory(int scale) const
    {
        return m_sim->ReadMemory(scale, tunavo::kImageAddress, tunavo::kImageSize);
    }
    static std::vector<std::uint8_t> Image(const tunavo::ParameterSettings& s)
    {
        const tunavo::ParameterImage image = tunavo::BuildParameterImage(s);
        return std::vector<std::uint8_t>(image.begin(), image.end());
    }
    // The image with only the blocks of mask taken from s, the rest as before.
    static std::vector<std::uint8_t> Blocks(std::vector<std::uint8_t> before, const tunavo::ParameterSettings& s,
                                            unsigned mask)
    {
        const std::vector<std::uint8_t> image = Image(s);
        for (int b = 0; b < tunavo::kBlockCount; ++b)
            if ((mask & (1u << b)) != 0) {
                const tunavo::ParameterBlock& block = tunavo::kBlocks[b];
                std::copy(image.begin() + static_cast<long>(block.offset),
                          image.begin() + static_cast<long>(block.offset) + block.length,
                          before.begin() + static_cast<long>(block.offset));
            }
        return before;
    }
    // Lengths of the write frames a scale received, in order (read requests as 12); a resend
    // that a late answer made legitimate is not another frame (Requests).
    std::vector<std::size_t> FrameSizes(int scale) const
    {
        std::vector<std::size_t> sizes;
        for (const auto& f : this->Requests(scale))
            sizes.push_back(f.bytes.size());
        return sizes;
    }
};
