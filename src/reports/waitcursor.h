#pragma once
// The hourglass cursor over a piece of work that makes the user wait.

// An hourglass cursor while the object lives.
class TWaitCursorScope {
public:
    TWaitCursorScope();
    ~TWaitCursorScope();
    TWaitCursorScope(const TWaitCursorScope &) = delete;
    TWaitCursorScope &operator=(const TWaitCursorScope &) = delete;
};
