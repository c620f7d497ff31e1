/*
 * Records, for each scale, the last trouble the host reported, and turns it into the lines of the
 * stall box. Status and Refused set a cause and Answered clears it. NameOf maps the stored cause
 * to the name the box uses, and Text groups the given scales by that name into one line per group.
 */
#include "common/progress/StallCauses.h"

#include <cstdio>

#include "common/PluginApi.h"

void CStallCauses::Status(int scale, int state, bool awaiting)
{
    // Only the low byte of state chooses the case; any higher bits are ignored.
    switch (state & 0xFF) {
    case SCALE_REPLY_DAMAGED:
        if (awaiting)
            m_causes[scale] = {Cause::Damaged, 0};
        break;
    // A failed connect is kept even when no reply is owed.
    case SCALE_CONNECT_ERROR: m_causes[scale] = {Cause::ConnectFailed, 0}; break;
    case SCALE_LINK_LOST:
        if (awaiting) {
            m_causes[scale] = {Cause::LinkLost, 0};
            ++m_losses[scale];
        }
        break;
    case SCALE_CONNECTED: {
        // A connect that failed, or a link lost once, is over once a link is up again: a scale
        // that then says nothing did not answer. One that closes every link it is given stays so.
        const auto it = m_causes.find(scale);
        // Example: a scale that lost its link once has a loss count of 1, so the next connect
        // clears it and it shows as Silent. After two losses it stays Closed until Answered or
        // Clear.
        if (it != m_causes.end() &&
            (it->second.cause == Cause::ConnectFailed || (it->second.cause == Cause::LinkLost && m_losses[scale] < 2)))
            m_causes.erase(it);
        break;
    }
    default: break;
    }
}

CStallCauses::Named CStallCauses::NameOf(int scale, int* code) const
{
    const auto it = m_causes.find(scale);
    if (it == m_causes.end())
        return Named::Silent;
    switch (it->second.cause) {
    case Cause::Refused:
        if (code != nullptr)
            *code = it->second.code;
        return Named::Refused;
    case Cause::Damaged: return Named::Damaged;
    case Cause::ConnectFailed: return Named::Unreachable;
    case Cause::LinkLost: return Named::Closed;
    }
    // Reached only for a cause value outside the enum.
    return Named::Silent;
}

std::string CStallCauses::Text(const std::vector<int>& scales, const std::function<std::string(int)>& name,
                               const Texts& texts) const
{
    std::vector<std::string> lines;
    std::vector<int> damaged, unreachable, closed, silent;
    for (int scale : scales) {
        int code = 0;
        switch (NameOf(scale, &code)) {
        case Named::Refused: {
            char line[512] = {};
            // The refused text is the format itself, and a line longer than 511 bytes is cut
            // short.
            std::snprintf(line, sizeof line, texts.refused.c_str(), name(scale).c_str(), code);
            lines.push_back(line);
            break;
        }
        case Named::Damaged: damaged.push_back(scale); break;
        case Named::Unreachable: unreachable.push_back(scale); break;
        case Named::Closed: closed.push_back(scale); break;
        case Named::Silent: silent.push_back(scale); break;
        }
    }
    // The lists of names may be long: put in without a fixed buffer.
    const auto listed = [&](const std::string& text, const std::vector<int>& group) {
        if (group.empty())
            return;
        std::string names;
        for (int scale : group)
            names += (names.empty() ? "" : ", ") + name(scale);
        std::string line = text;
        // Only the first "%s" is replaced; a text without one is used unchanged.
        const std::size_t at = line.find("%s");
        if (at != std::string::npos)
            line.replace(at, 2, names);
        lines.push_back(line);
    };
    // Refused lines come first, in the order of scales; the grouped lines follow in this fixed
    // order.
    listed(texts.damaged, damaged);
    listed(texts.unreachable, unreachable);
    listed(texts.closed, closed);
    listed(texts.silent, silent);
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}
