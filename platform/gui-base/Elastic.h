// Elastics: the lengths that layout may stretch or compress, as size preferences of graphics and as the
// `width` and `height` options.
//
// An Elastic is an immutable value with six parameters, which are also the keywords of make_elastic and
// set_elastic_parameters, in this order:
//
//   preferred-size   Distance  0    its natural length
//   minimum-size     Distance  0    how short it gets when compressed as far as it goes
//   stretchiness     double    1    its share of extra room among the elastics of its stretch order
//   compressibility  double    1    its share of missing room among the elastics of its compress order
//   compress-order   int       0    compressing at order k gives way every elastic of order k or more
//   stretch-order    int       0    extra room goes only to the elastics of the highest order present
//
// A rigid elastic has stretchiness 0 and its minimum equal to its preferred size. Elastics placed one
// after another add up (add): sizes add, and for stretch and compression only the highest order among
// the parts that stretch (or compress) counts, with the shares of the parts of that order summed; a sum
// thus gives way, as a whole, at the highest compress order of its parts.
//
// An OriginElastic is a graphic's extent along one axis: one elastic before its origin and one after it.
#pragma once

#include "platform/core/Args.h"
#include "platform/core/Object.h"

namespace orvo {

class Elastic : public Object {
public:
  struct Parameters {
    Distance preferred_size{0};
    Distance minimum_size{0};
    double stretchiness = 1;
    double compressibility = 1;
    int compress_order = 0;
    int stretch_order = 0;
    friend bool operator==(const Parameters&, const Parameters&) = default;
  };

  explicit Elastic(const Parameters& p);
  static Ref<Elastic> rigid(Distance size);
  static const Ref<Elastic>& zero();  // rigid, of no length

  const Parameters& parameters() const { return p_; }
  Distance preferred_size() const { return p_.preferred_size; }
  Distance minimum_size() const { return p_.minimum_size; }
  double stretchiness() const { return p_.stretchiness; }
  double compressibility() const { return p_.compressibility; }
  int compress_order() const { return p_.compress_order; }
  int stretch_order() const { return p_.stretch_order; }
  bool stretches() const { return p_.stretchiness > 0; }

  // The length when compressing at compress order k: the minimum when the elastic gives way at k, else
  // the preferred size.
  Distance compressed_size(int order) const;
  // This elastic followed by other.
  Ref<Elastic> add(const Elastic& other) const;
  // A copy with the parameters given as keywords changed (set-elastic-parameters).
  Ref<Elastic> set_elastic_parameters(Args args) const;

  bool equals(const Object& other) const override;
  std::size_t hash() const override;
  String object_describe() const override;

private:
  Parameters p_;
};

// An elastic made from the keywords above; a positional value is refused, as are unknown keywords,
// values of the wrong type, a negative or NaN size or share, and a minimum above the preferred size.
Ref<Elastic> make_elastic(Args args);
// The elastic's stretch added to it (add-stretch): keywords `elastic` (the zero elastic), `stretchiness`
// (1) and `stretch-order` (0). With the defaults, a length that fills whatever room it is offered.
Ref<Elastic> add_stretch(Args args = {});

class OriginElastic : public Object {
public:
  OriginElastic(Ref<Elastic> first, Ref<Elastic> last);
  // Both halves of no length: the elastic a graphic starts with.
  static const Ref<OriginElastic>& zero();

  const Ref<Elastic>& first() const { return first_; }  // before the origin
  const Ref<Elastic>& last() const { return last_; }    // after the origin
  Distance preferred_size() const;
  Distance minimum_size() const;
  Distance compressed_size(int order) const;
  // e added after the origin (add-last), before it (add-first), or on both sides (add-both).
  Ref<OriginElastic> add_last(const Elastic& e) const;
  Ref<OriginElastic> add_first(const Elastic& e) const;
  Ref<OriginElastic> add_both(const Elastic& e) const;

  bool equals(const Object& other) const override;
  std::size_t hash() const override;
  String object_describe() const override;

private:
  Ref<Elastic> first_, last_;
};

// A rigid extent of size after the origin (make-origin-elastic).
Ref<OriginElastic> make_origin_elastic(Distance size);

}  // namespace orvo
