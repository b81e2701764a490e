// Scope guard for a control's event-block flag: while it lives, changes the code makes to
// the control's window raise no UI events.
#pragma once

namespace tavrik {

class CBlockEvents {
public:
    explicit CBlockEvents(bool& blockEvents) : m_blockEvents(blockEvents) { m_blockEvents = true; }
    ~CBlockEvents() { m_blockEvents = false; }
    CBlockEvents(const CBlockEvents&) = delete;
    CBlockEvents& operator=(const CBlockEvents&) = delete;

private:
    bool& m_blockEvents;
};

}  // namespace tavrik
