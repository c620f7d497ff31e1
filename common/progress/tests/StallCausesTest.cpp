/*
 * Checks how CStallCauses turns reports about scales into one text that names each asked-for scale
 * by its latest cause. The reports are refusals with a code, answers, and reported states with an
 * awaiting flag. Each table case replays its reports into a fresh object and compares Text for the
 * listed scales. It then calls Clear and checks that every listed scale comes back as silent, and
 * that an empty list gives an empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/PluginApi.h"
#include "common/progress/StallCauses.h"

namespace {

// The five formats in the order Texts takes them: a refusal with the scale name and its code, then
// the damaged, unreachable, silent and closed groups. The expected texts put the closed group
// before the silent one.
const CStallCauses::Texts kTexts{"Scale %s refused (code %d).", "Damaged: %s.", "Unreachable: %s.", "Silent: %s.",
                                  "Closed: %s."};

// Scales are counted from zero and shown from one: scale 0 is "#1" and scale 5 is "#6".
std::string Name(int scale) { return "#" + std::to_string(scale + 1); }

// Each scale by what it last did: refusals one line a scale, the rest grouped; a failed connect
// or a link lost once is over once a link comes up, a damaged reply or links closed again and
// again only when the scale answers.
TEST(StallCauses, NamesEachScaleByWhatItLastDid)
{
    struct Report {
        int scale;
        int state;    // a reported state, or -1 for a refusal with code, -2 for an answer
        int code;
        bool awaiting;
    };
    // Only the scales in the scales list are named, so "no scales" gives "" even though scale 0
    // refused.
    const struct Case {
        const char* name;
        std::vector<Report> reports;
        std::vector<int> scales;
        std::string text;
    } cases[] = {
        {"nothing known", {}, {0, 2}, "Silent: #1, #3."},
        {"no scales", {{0, -1, 3, true}}, {}, ""},
        {"every cause",
         {{0, -1, 3, true}, {1, SCALE_REPLY_DAMAGED, 0, true}, {2, SCALE_CONNECT_ERROR, 0, true},
          {3, SCALE_LINK_LOST, 0, true}, {5, -1, 7, true}},
         {0, 1, 2, 3, 4, 5},
         "Scale #1 refused (code 3).\nScale #6 refused (code 7).\nDamaged: #2.\nUnreachable: #3.\nClosed: #4.\n"
         "Silent: #5."},
        {"a connect that failed, then one that worked",
         {{0, SCALE_CONNECT_ERROR, 0, true}, {0, SCALE_CONNECTED, 0, true}}, {0}, "Silent: #1."},
        {"a link lost once, then silence on the next",
         {{0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true}}, {0}, "Silent: #1."},
        {"a link lost once and not yet back", {{0, SCALE_LINK_LOST, 0, true}}, {0}, "Closed: #1."},
        {"a link lost once, then no link to be had",
         {{0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true}, {0, SCALE_CONNECT_ERROR, 0, true}}, {0},
         "Unreachable: #1."},
        {"every link taken and closed at the request",
         {{0, SCALE_CONNECTED, 0, true}, {0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true},
          {0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true}},
         {0}, "Closed: #1."},
        {"links closed, then an answer, then one link lost",
         {{0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true}, {0, SCALE_LINK_LOST, 0, true},
          {0, -2, 0, true}, {0, SCALE_LINK_LOST, 0, true}, {0, SCALE_CONNECTED, 0, true}},
         {0}, "Silent: #1."},
        {"an answer ends every cause",
         {{0, SCALE_REPLY_DAMAGED, 0, true}, {1, -1, 2, true}, {0, -2, 0, true}, {1, -2, 0, true}}, {0, 1},
         "Silent: #1, #2."},
        {"a damaged or lost reply nobody waited for", {{0, SCALE_REPLY_DAMAGED, 0, false}, {1, SCALE_LINK_LOST, 0, false}},
         {0, 1}, "Silent: #1, #2."},
        {"the latest cause holds", {{0, -1, 2, true}, {0, SCALE_REPLY_DAMAGED, 0, true}}, {0}, "Damaged: #1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStallCauses causes;
        for (const Report& r : c.reports) {
            // The two negative states pick the Refused or Answered calls, and any other value goes
            // to Status with its awaiting flag.
            if (r.state == -1)
                causes.Refused(r.scale, r.code);
            else if (r.state == -2)
                causes.Answered(r.scale);
            else
                causes.Status(r.scale, r.state, r.awaiting);
        }
        // In "every cause", each refusal takes a line of its own and the other causes are grouped
        // one line each, joined by newlines with none at the end.
        EXPECT_EQ(causes.Text(c.scales, Name, kTexts), c.text);
        // After Clear no cause is left, so every listed scale counts as silent.
        causes.Clear();
        EXPECT_EQ(causes.Text(c.scales, Name, kTexts), c.scales.empty() ? "" : "Silent: " + [&] {
            std::string names;
            // Joins the names with ", ", so scales {0, 2} give "Silent: #1, #3.".
            for (int s : c.scales)
                names += (names.empty() ? "" : ", ") + Name(s);
            return names;
        }() + ".");
    }
}

}  // namespace
