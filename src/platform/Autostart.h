#pragma once

// Start with the user's session: the autorun entry of the program.
class Autostart {
public:
    virtual ~Autostart() = default;

    // Writes or removes the entry; false when that failed.
    virtual bool setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};
