// Padrix with the real host and simulated scales on 127.0.0.1: a scale list that names them,
// short retry and check times, and a progress dialog that runs without a modal loop.
#pragma once

#include <string>
#include <vector>

#include "NetPanel.h"
#include "PadrixTestSupport.h"
#include "ScaleTransferFixture.h"

inline std::vector<std::uint8_t> TableBytes(const padrix::KeyTable& keys)
{
    const padrix::KeyTableBytes bytes = padrix::EncodeKeyTable(keys);
    return {bytes.begin(), bytes.end()};
}

class PadrixTransferFixture : public ScaleTransferFixture<PadrixFixture> {
protected:
    PadrixTransferFixture() : ScaleTransferFixture("PADRIX_MODELESS_PROGRESS", 2) {}

    // A fresh host and editor against the same scales.
    void Restart()
    {
        Stop();
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_EQ(Editor()->Keys(), padrix::KeyTable{});
    }
    // The keys through a .key file and File, Open.
    void OpenKeys(const padrix::KeyTable& keys)
    {
        const fs::path path = m_dir / "Data" / "keys.key";
        ASSERT_TRUE(padrix::WriteKeyFile(path.string(), keys).ok());
        AnswerFileDialogs({path.string()});
        Command(ID_FILE_OPEN_PLUGIN);
        ASSERT_EQ(Editor()->Keys(), keys);
    }
    void CheckOnly(int scale)
    {
        for (int i = 0; i < ScaleList()->GetItemCount(); ++i)
            ScaleList()->CheckItem(i, i == scale);
    }
    std::vector<std::uint8_t> ScaleTable(int scale) const
    {
        return m_sim->ReadMemory(scale, padrix::kKeyTableAddress, padrix::kKeyTableBytes);
    }
    // The bytes just before and after the table: a write must not reach them.
    std::vector<std::uint8_t> AroundTable(int scale) const
    {
        std::vector<std::uint8_t> around = m_sim->ReadMemory(scale, padrix::kKeyTableAddress - 4, 4);
        const auto after = m_sim->ReadMemory(scale, padrix::kKeyTableAddress + padrix::kKeyTableBytes, 4);
        around.insert(around.end(), after.begin(), after.end());
        return around;
    }
};
