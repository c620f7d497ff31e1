// What each scale a transfer waits on last did, so that the box of a transfer the watchdog
// ended can name every scale by its cause.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class CStallCauses {
public:
    // The editor's own texts, in the edition's language.
    struct Texts {
        std::string refused;      // one line a scale: "%s" the scale, "%d" its code
        std::string damaged;      // "%s" the scales
        std::string unreachable;  // "%s" the scales
        std::string silent;       // "%s" the scales
        std::string closed;       // "%s" the scales
    };

    // Why a scale gave nothing, as the box names it.
    enum class Named { Silent, Refused, Damaged, Unreachable, Closed };

    // A new transfer: nothing is known of any scale.
    void Clear()
    {
        m_causes.clear();
        m_losses.clear();
    }
    // The scale refused a request with this code.
    void Refused(int scale, int code) { m_causes[scale] = {Cause::Refused, code}; }
    // A sound reply: whatever went wrong before is over.
    void Answered(int scale)
    {
        m_causes.erase(scale);
        m_losses.erase(scale);
    }
    // A state the host reported for the scale (SetNetStatus). awaiting: the scale owes the
    // transfer a reply, so a damaged reply or a lost link is why it has not come.
    void Status(int scale, int state, bool awaiting);

    // How the box names the scale; code: the refusal's code, when refused.
    Named NameOf(int scale, int* code = nullptr) const;

    // The lines naming each of these scales by its cause; empty for no scales.
    std::string Text(const std::vector<int>& scales, const std::function<std::string(int)>& name,
                     const Texts& texts) const;

private:
    enum class Cause { Refused, Damaged, ConnectFailed, LinkLost };
    struct Entry {
        Cause cause;
        int code;
    };
    std::map<int, Entry> m_causes;
    // Links each scale closed under a request since it last answered.
    std::map<int, int> m_losses;
};
