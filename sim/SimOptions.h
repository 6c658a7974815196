#pragma once

// Placeholder until the simulated platform lands; replaced by its real options.
struct SimOptions {
};
