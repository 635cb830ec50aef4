#pragma once

#include "speech/announcer.h"

#include <string>
#include <vector>

namespace tarvika::test {

// Records each announcement as one entry, its texts joined by " | ".
class RecordingAnnouncer final : public Announcer {
public:
    void announce(const std::vector<std::string>& texts) override
    {
        std::string entry;
        for (const std::string& text : texts) entry += (entry.empty() ? "" : " | ") + text;
        said.push_back(entry);
    }
    void cut() override { ++cuts; }

    std::vector<std::string> said;
    int cuts = 0;
};

}  // namespace tarvika::test
