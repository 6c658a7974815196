#pragma once

#include "Spread.h"

#include <cstdio>
#include <string>
#include <vector>

// One figure measured on the program and on the bare engine in the same rounds: the spread of each
// side and of the ratio program / bare taken round by round. Prints its row of the benchmark
// table, a line that bench/run collects:
//   TABLE <tab> figure <tab> unit <tab> program median <tab> other median <tab> ratio min, median, max
//         <tab> rounds <tab> what the other side is
// The other side is the bare engine unless named otherwise (Chromium).
struct SideBySide {
    std::string figure;
    std::string unit;
    std::vector<double> program;
    std::vector<double> bare;
    std::string other = "bare engine";

    void add(double programValue, double bareValue)
    {
        program.push_back(programValue);
        bare.push_back(bareValue);
    }

    void print() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < program.size() && i < bare.size(); ++i) {
            if (bare[i] > 0)
                ratios.push_back(program[i] / bare[i]);
        }
        const Spread p = Spread::of(program);
        const Spread b = Spread::of(bare);
        const Spread r = Spread::of(ratios);
        std::printf("%-40s program min %9.1f median %9.1f max %9.1f | %s min %9.1f median %9.1f max %9.1f  %s\n",
            figure.c_str(), p.min, p.median, p.max, other.c_str(), b.min, b.median, b.max, unit.c_str());
        std::printf("TABLE\t%s\t%s\t%.1f\t%.1f\t%.2f\t%.2f\t%.2f\t%zu\t%s\n", figure.c_str(), unit.c_str(), p.median,
            b.median, r.min, r.median, r.max, ratios.size(), other.c_str());
        std::fflush(stdout);
    }
};
