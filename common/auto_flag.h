// Scope guard for a re-entrancy flag.
#pragma once

namespace tavrik {

// Sets the flag true for its lifetime and false at its end: false, not the earlier value,
// so an inner guard on the same flag ends the outer one's protection too.
class CAutoFlag {
public:
    explicit CAutoFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CAutoFlag() { m_flag = false; }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;

private:
    bool& m_flag;
};

}  // namespace tavrik
