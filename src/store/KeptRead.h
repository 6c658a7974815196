#pragma once

// How a read of a kept state (the automatic run, the study queue) ended.
enum class KeptRead {
    Kept,
    NoRun, // no row, or a database from before the table
    Damaged, // a row whose values cannot be such a state; the read's problem says what is wrong
    StoreFailed, // the database could not be read
};
