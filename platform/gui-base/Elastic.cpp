/*
 * Builds, checks and sums stretchable lengths. Keywords are read into a parameter set, and the
 * constructor checks every set it is given, so an object that exists holds parameters that passed.
 * Nothing changes an object afterwards: adding to one or altering it makes a new one, so the
 * shared zero values can be handed out by reference. A sum adds sizes and picks stretch and
 * compression by order, while an extent around an origin keeps its two sides apart and asks each
 * in turn.
 */
#include "platform/gui-base/Elastic.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Message.h"
#include "platform/gui-base/Geometry.h"
#include "platform/gui-base/GuiErrors.h"

namespace orvo {

namespace {

void check(const Elastic::Parameters& p) {
  // NaN compares false with everything, so !(v >= 0) catches it along with the negatives. Positive
  // infinity passes that test and needs isinf.
  const auto bad = [](double v) { return !(v >= 0) || std::isinf(v); };
  if (bad(p.preferred_size.metres) || bad(p.minimum_size.metres))
    error("An elastic's sizes must be finite and not negative, not %1!s! and %2!s!", Any(p.preferred_size),
          Any(p.minimum_size));
  if (p.minimum_size > p.preferred_size)
    error("An elastic's minimum size %1!s! exceeds its preferred size %2!s!", Any(p.minimum_size),
          Any(p.preferred_size));
  if (bad(p.stretchiness) || bad(p.compressibility))
    error("An elastic's stretchiness and compressibility must be finite and not negative, not %1!s! and %2!s!",
          Any(p.stretchiness), Any(p.compressibility));
}

double number(const Any& v, const char* keyword) {
  if (v.holds<int>()) return v.as_int();
  if (v.holds<double>()) return v.as_double();
  error("Elastic keyword '%1!s!' needs a number, not %2!s!", String(keyword), v);
}

int integer(const Any& v, const char* keyword) {
  if (!v.holds<int>()) error("Elastic keyword '%1!s!' needs an integer, not %2!s!", String(keyword), v);
  return v.as_int();
}

Distance size(const Any& v, const char* keyword) {
  if (v.holds<Distance>()) return v.as_distance();
  if (v.holds<int>() || v.holds<double>()) return any_to_distance(v);  // a number counts points
  error("Elastic keyword '%1!s!' needs a distance, not %2!s!", String(keyword), v);
}

// Takes the six keywords out of args into p; anything left is refused.
Elastic::Parameters read_parameters(Args& args, Elastic::Parameters p, bool minimum_follows_preferred) {
  bool minimum_given = false;
  if (auto v = args.take("preferred-size")) p.preferred_size = size(*v, "preferred-size");
  if (auto v = args.take("minimum-size")) {
    p.minimum_size = size(*v, "minimum-size");
    minimum_given = true;
  }
  if (auto v = args.take("stretchiness")) p.stretchiness = number(*v, "stretchiness");
  if (auto v = args.take("compressibility")) p.compressibility = number(*v, "compressibility");
  if (auto v = args.take("compress-order")) p.compress_order = integer(*v, "compress-order");
  if (auto v = args.take("stretch-order")) p.stretch_order = integer(*v, "stretch-order");
  // A smaller preferred size given alone takes the minimum down with it.
  if (minimum_follows_preferred && !minimum_given) p.minimum_size = std::min(p.minimum_size, p.preferred_size);
  if (!args.positional().empty()) error("An elastic takes keywords only, not %s", args.positional().front());
  if (!args.keywords().empty()) error("Unknown elastic keyword '%s'", args.keywords().front().name);
  check(p);
  return p;
}

// The stretch (or compression) of a sum: the highest order among the parts that have any, shares summed.
std::pair<double, int> combine(double share_a, int order_a, double share_b, int order_b) {
  // A part without a share is ignored together with its order: shares 0 and 2 of orders 5 and 1
  // give 2 of order 1. When neither part has a share, the higher order is kept with share 0.
  if (share_a <= 0) return {share_b, share_b > 0 ? order_b : std::max(order_a, order_b)};
  if (share_b <= 0) return {share_a, order_a};
  if (order_a == order_b) return {share_a + share_b, order_a};
  // The lower order drops out entirely: share 1 of order 2 and share 5 of order 1 give 1 of order
  // 2, not 6.
  return order_a > order_b ? std::pair{share_a, order_a} : std::pair{share_b, order_b};
}

}  // namespace

Elastic::Elastic(const Parameters& p) : p_(p) { check(p_); }

Ref<Elastic> Elastic::rigid(Distance size) {
  Parameters p;
  p.preferred_size = p.minimum_size = size;
  // Compressibility keeps its default of 1. That changes no length here, as the minimum equals the
  // preferred size, but add still counts it as a share of order 0.
  p.stretchiness = 0;
  return make<Elastic>(p);
}

const Ref<Elastic>& Elastic::zero() {
  // The heap object is never deleted, so the reference stays valid even while other statics are
  // destroyed at exit.
  static const Ref<Elastic>* z = new Ref<Elastic>(rigid(Distance{0}));
  return *z;
}

Distance Elastic::compressed_size(int order) const {
  // With preferred size 10, minimum 4 and compress order 1, orders 0 and 1 give 4 and order 2
  // gives 10. With compressibility 0 the answer is 10 at every order.
  return p_.compressibility > 0 && p_.compress_order >= order ? p_.minimum_size : p_.preferred_size;
}

Ref<Elastic> Elastic::add(const Elastic& other) const {
  const Parameters& a = p_;
  const Parameters& b = other.p_;
  Parameters s;
  s.preferred_size = a.preferred_size + b.preferred_size;
  s.minimum_size = a.minimum_size + b.minimum_size;
  std::tie(s.stretchiness, s.stretch_order) = combine(a.stretchiness, a.stretch_order, b.stretchiness, b.stretch_order);
  // Chosen independently of the stretch, so each may come from a different part. The sum has one
  // compress order for its whole length: two parts of 10 (min 4) with orders 2 and 0 become 20
  // (min 8) of order 2, which is 8 long at order 1.
  std::tie(s.compressibility, s.compress_order) =
      combine(a.compressibility, a.compress_order, b.compressibility, b.compress_order);
  return make<Elastic>(s);
}

Ref<Elastic> Elastic::set_elastic_parameters(Args args) const {
  // With false, the old minimum stays unless it is given too: a rigid length of 10 given only a
  // preferred size of 5 is refused by check.
  return make<Elastic>(read_parameters(args, p_, false));
}

bool Elastic::equals(const Object& other) const {
  auto* o = dynamic_cast<const Elastic*>(&other);
  return o && o->p_ == p_;
}

std::size_t Elastic::hash() const {
  // A size of -0.0 passes check and equals 0.0. Adding 0.0 turns it into 0.0, so equal sizes enter
  // the hash as the same value.
  std::size_t h = std::hash<double>{}(p_.preferred_size.metres + 0.0);
  for (double v : {p_.minimum_size.metres + 0.0, p_.stretchiness, p_.compressibility})
    h = h * 31 + std::hash<double>{}(v);
  return (h * 31 + static_cast<std::size_t>(p_.compress_order)) * 31 + static_cast<std::size_t>(p_.stretch_order);
}

String Elastic::object_describe() const {
  return format_message("{Elastic %1!s! (min %2!s!), stretch %3!s! of order %4!s!, compress %5!s! of order %6!s!}",
                             {Any(p_.preferred_size), Any(p_.minimum_size), Any(p_.stretchiness),
                              Any(p_.stretch_order), Any(p_.compressibility), Any(p_.compress_order)});
}

Ref<Elastic> make_elastic(Args args) { return make<Elastic>(read_parameters(args, {}, true)); }

Ref<Elastic> add_stretch(Args args) {
  Ref<Elastic> base = Elastic::zero();
  if (auto v = args.take("elastic")) {
    if (!v->as<Elastic>()) error("add-stretch needs an elastic, not %s", *v);
    base = v->as_ref<Elastic>();
  }
  Elastic::Parameters stretch;
  stretch.stretchiness = number(args.take_or("stretchiness", 1), "stretchiness");
  stretch.stretch_order = integer(args.take_or("stretch-order", 0), "stretch-order");
  // With no sizes and no compressibility, this part leaves the lengths of base and any compression
  // it has as they were. Only the stretch is merged: 1 of order 0 added to 1 of order 0 gives 2.
  stretch.compressibility = 0;
  if (!args.positional().empty() || !args.keywords().empty())
    error("Unknown add-stretch argument %s",
          args.positional().empty() ? Any(args.keywords().front().name) : args.positional().front());
  return base->add(Elastic(stretch));
}

// ---- OriginElastic ----------------------------------------------------------------------------------

OriginElastic::OriginElastic(Ref<Elastic> first, Ref<Elastic> last) : first_(std::move(first)), last_(std::move(last)) {
  // Tests the members, because the parameters have already been moved from.
  if (!first_ || !last_) error("An origin elastic needs both halves");
}

const Ref<OriginElastic>& OriginElastic::zero() {
  static const Ref<OriginElastic>* z = new Ref<OriginElastic>(make<OriginElastic>(Elastic::zero(), Elastic::zero()));
  return *z;
}

Distance OriginElastic::preferred_size() const { return first_->preferred_size() + last_->preferred_size(); }
Distance OriginElastic::minimum_size() const { return first_->minimum_size() + last_->minimum_size(); }
Distance OriginElastic::compressed_size(int order) const {
  // Each half answers by its own compress order. Halves of 10 (min 4) with orders 2 and 0 give 4 +
  // 10 = 14 at order 1, where their sum made by add would give 8.
  return first_->compressed_size(order) + last_->compressed_size(order);
}

Ref<OriginElastic> OriginElastic::add_last(const Elastic& e) const {
  return make<OriginElastic>(first_, last_->add(e));
}
Ref<OriginElastic> OriginElastic::add_first(const Elastic& e) const {
  return make<OriginElastic>(first_->add(e), last_);
}
Ref<OriginElastic> OriginElastic::add_both(const Elastic& e) const {
  return make<OriginElastic>(first_->add(e), last_->add(e));
}

bool OriginElastic::equals(const Object& other) const {
  auto* o = dynamic_cast<const OriginElastic*>(&other);
  return o && o->first_->equals(*first_) && o->last_->equals(*last_);
}

// The factor 31 makes the sides count differently, in line with equals, which tells 10 before the
// origin from 10 after it.
std::size_t OriginElastic::hash() const { return first_->hash() * 31 + last_->hash(); }

String OriginElastic::object_describe() const {
  return format_message("{OriginElastic %1!s! | %2!s!}", {Any(Ref<Object>(first_)), Any(Ref<Object>(last_))});
}

Ref<OriginElastic> make_origin_elastic(Distance size) {
  return make<OriginElastic>(Elastic::zero(), Elastic::rigid(size));
}

}  // namespace orvo
