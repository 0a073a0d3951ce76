#pragma once

// Why the system did not do what the program asked of it.
enum class Refusal {
    None,       // done, or started
    NotAllowed, // the user has no right to it, or a password would be needed
    NoService,  // the service that does it cannot be reached
    NoAnswer,   // the service was asked but did not answer in time
    Blocked,    // another program holds it off (an inhibitor lock)
    Failed,     // any other error
};
