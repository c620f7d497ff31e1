#include "common/progress/StallCauses.h"

#include <cstdio>

#include "common/PluginApi.h"

void CStallCauses::Status(int scale, int state, bool awaiting)
{
    switch (state & 0xFF) {
    case SCALE_REPLY_DAMAGED:
        if (awaiting)
            m_causes[scale] = {Cause::Damaged, 0};
        break;
    case SCALE_CONNECT_ERROR: m_causes[scale] = {Cause::ConnectFailed, 0}; break;
    case SCALE_LINK_LOST:
        if (awaiting)
            m_causes[scale] = {Cause::LinkLost, 0};
        break;
    case SCALE_CONNECTED: {
        // A connect that failed is over once one succeeds; a link lost under a request stays
        // the cause until the scale answers.
        const auto it = m_causes.find(scale);
        if (it != m_causes.end() && it->second.cause == Cause::ConnectFailed)
            m_causes.erase(it);
        break;
    }
    default: break;
    }
}

std::string CStallCauses::Text(const std::vector<int>& scales, const std::function<std::string(int)>& name,
                               const Texts& texts) const
{
    std::vector<std::string> lines;
    std::vector<int> damaged, unreachable, silent;
    for (int scale : scales) {
        const auto it = m_causes.find(scale);
        if (it == m_causes.end()) {
            silent.push_back(scale);
            continue;
        }
        switch (it->second.cause) {
        case Cause::Refused: {
            char line[512] = {};
            std::snprintf(line, sizeof line, texts.refused.c_str(), name(scale).c_str(), it->second.code);
            lines.push_back(line);
            break;
        }
        case Cause::Damaged: damaged.push_back(scale); break;
        case Cause::ConnectFailed:
        case Cause::LinkLost: unreachable.push_back(scale); break;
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
        const std::size_t at = line.find("%s");
        if (at != std::string::npos)
            line.replace(at, 2, names);
        lines.push_back(line);
    };
    listed(texts.damaged, damaged);
    listed(texts.unreachable, unreachable);
    listed(texts.silent, silent);
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}
