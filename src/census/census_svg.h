// The census as a picture: for each setting run, a heat map of where each
// key item lands with a legend of its shades, the histogram of attempts per
// seed with a scale of seeds (cut where the tail grows thin, saying how many
// seeds lie beyond), and the seeds by spheres.
#ifndef ZIDAZA_CENSUS_CENSUS_SVG_H
#define ZIDAZA_CENSUS_CENSUS_SVG_H

#include <string>
#include <vector>

#include "census/census_figures.h"

namespace zidaza::census {

// A whole SVG document.
std::string census_svg(const std::vector<Figures>& runs);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_SVG_H
