#pragma once

#include <sys/resource.h>

// The program raises its soft limit of open files to the hard limit, so a
// flood of connections cannot use up what the single-instance channel needs.
// Programs it starts get the limit the session gave it: a program that uses
// select() fails on descriptors past 1,024, and the session's limit is the
// one it was made for.
namespace FileLimit {

// The session's soft limit; 0 while it was never raised.
inline rlim_t sessionSoftLimit = 0;

inline void raiseToHardLimit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    const rlim_t session = files.rlim_cur;
    files.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &files) == 0)
        sessionSoftLimit = session;
}

// While it lives, the soft limit is the session's: wrap every start of
// another program in one. Starting happens on the interface thread and
// takes a moment; nothing of ours opens hundreds of files meanwhile.
class ForChildren {
public:
    ForChildren()
    {
        if (sessionSoftLimit == 0 || getrlimit(RLIMIT_NOFILE, &m_raised) != 0)
            return;
        rlimit session = m_raised;
        session.rlim_cur = sessionSoftLimit;
        m_set = setrlimit(RLIMIT_NOFILE, &session) == 0;
    }
    ~ForChildren()
    {
        if (m_set)
            setrlimit(RLIMIT_NOFILE, &m_raised);
    }
    ForChildren(const ForChildren&) = delete;
    ForChildren& operator=(const ForChildren&) = delete;

private:
    rlimit m_raised{};
    bool m_set = false;
};

} // namespace FileLimit
