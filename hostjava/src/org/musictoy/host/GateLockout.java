package org.musictoy.host;

import java.util.function.LongSupplier;

/**
 * After a wrong answer the gate stays shut for a short while: a gate asked for meanwhile is
 * answered "not passed" at once, so hammering at it gains nothing.
 */
final class GateLockout {
    static final long LOCK_NANOS = 10_000_000_000L;

    private final LongSupplier clock;
    private long lockedUntil;
    private boolean locked;

    GateLockout(LongSupplier clock) {
        this.clock = clock;
    }

    synchronized void wrongAnswer() {
        locked = true;
        lockedUntil = clock.getAsLong() + LOCK_NANOS;
    }

    synchronized boolean isLocked() {
        if (locked && clock.getAsLong() - lockedUntil >= 0) locked = false;
        return locked;
    }
}
