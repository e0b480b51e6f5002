// ovarel-scale-sim: a scale on a pseudo-terminal, for tests and demonstrations.
// It opens a pseudo-terminal, prints the path of its port, and plays pours
// there in one of the protocols Ovarel reads, with faults on demand. Further
// pours are read from the standard input, so that a script can play a whole
// weighing. Not installed with the program.

#include "ScaleError.h"
#include "ScaleModel.h"
#include "ScaleProtocol.h"
#include "SimFrames.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The defaults quoted here are set in TOptions, TModelSettings and TFrameFormat, so a change to
// one needs the same change in this text.
constexpr const char *Usage = R"(Usage : ovarel-scale-sim [OPTIONS]

Simule une balance sur un pseudo-terminal. Écrit le chemin du port (une ligne,
par exemple /dev/pts/7) sur la sortie standard, puis verse : le poids monte au
débit choisi jusqu'au poids final, bouge encore le temps de la stabilisation,
puis se stabilise. Le port est déjà en mode brut ; sa vitesse n'a pas d'effet.

Protocole et balance :
  --protocole NOM       commande-reponse (par défaut) : répond à SI, T et Z ;
                        continu-entete : envoie ST,+00123.45  g / US,... / OL,... ;
                        continu-simple : envoie +   123.45 g, avec « ? » en mouvement
  --sans-marque         continu-simple : pas de « ? » en mouvement
  --periode S           intervalle entre deux trames en continu (0.1 s)
  --pas G               précision d'affichage en g (0.01)
  --portee G            portée en g ; au-delà, surcharge (2000)
  --unite NOM           unité envoyée : g (par défaut), kg, mg, oz, lb, ou ct
                        (le carat, qu'Ovarel refuse)
  --lien CHEMIN         crée le lien symbolique CHEMIN vers le port, comme
                        /dev/serial/by-id/... ; ôté quand le port raccroche,
                        recréé par « rebrancher ». Un CHEMIN qui existe
                        doit être un lien : rien d'autre n'est remplacé.

Trames envoyées, chacune terminée par CR LF :
  commande-reponse      à SI : S S     100.00 g (stable), S D     100.02 g, S + ;
                        à T : T S      13.90 g, T I (en mouvement), T + ;
                        à Z : Z A, Z I, Z +, Z - ; à toute autre commande : ES
  continu-entete        ST,+00123.45  g (stable), US,+00123.40  g, OL,+99999.99  g
  continu-simple        +   123.45 g, +   123.40 g ? (en mouvement), -OL- (surcharge)

Versement :
  --final G             poids à atteindre au premier versement (100 ; 0 : aucun)
  --depart S            délai avant le premier versement (0.5 s)
  --debit G/S           débit en g/s (5)
  --bruit G             bruit tant que le poids bouge, en g de part et d'autre (0.05)
  --stabilisation S     temps entre la fin du versement et un poids stable (1 s)
  --graine N            graine du bruit et des défauts (1)

Défauts :
  --decouper            chaque trame écrite en deux ou trois morceaux, à 10 ms
                        d'intervalle (parfois entre CR et LF)
  --parasites           des octets parasites (jamais imprimables) avant une
                        trame sur trois, suivis une fois sur deux de CR LF
  --jamais-stable       le poids ne se stabilise jamais (il oscille de deux pas)
  --surcharge           le premier versement va à 110 % de la portée
  --raccrocher          raccroche à mi-chemin du premier versement, au milieu
                        d'une trame

Commandes lues sur l'entrée standard, une par ligne, exécutées dans l'ordre :
  verser G              verse (ou retire) jusqu'à afficher G g, au débit choisi ;
                        la commande suivante part aussitôt
  attendre              attend que le poids soit stable
  pause S               attend S secondes
  tarer                 touche Tare : le poids affiché revient à 0, même en mouvement
  zero                  touche Zéro (refusée en mouvement ou loin du zéro)
  raccrocher            ferme le port au milieu d'une trame (câble débranché)
  rebrancher            ouvre un nouveau port et écrit son chemin sur la sortie
  quitter               ferme le port et termine
Les options --final et --raccrocher se jouent avant ces commandes. La fin de
l'entrée n'arrête pas la balance : SIGTERM ou SIGINT l'arrêtent.

Code de sortie : 0, 1 si le pseudo-terminal n'a pu être ouvert, 2 pour un
appel incorrect.
)";

// Written by the signal handler and polled by run(); volatile sig_atomic_t is the type a handler
// may set.
volatile std::sig_atomic_t g_stop = 0;

// Only raises the flag. The port and its link are closed by the main loop, since little else may
// be done inside a handler.
void onStopSignal(int)
{
    g_stop = 1;
}

// Returns the exit code for a wrong call, so that main() can report and leave in one statement.
int usageError(const std::string &message)
{
    std::cerr << "ovarel-scale-sim: " << message << "\n"
              << "Essayez « ovarel-scale-sim --help ».\n";
    return 2;
}

// A finite number, the whole text, within [low, high].
std::optional<double> number(std::string_view text, double low, double high)
{
    // strtod() needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The end test refuses trailing text such as "5g", and errno a value out of double's range.
    // isfinite() is needed for "nan", which would pass both comparisons with the limits.
    if (s.empty() || end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v) || v < low ||
        v > high)
        return std::nullopt;
    return v;
}

// What the command line asks for, copied into the simulator. The display step is held in both
// Model and Format, and the two must be set together.
struct TOptions
{
    TModelSettings Model;
    TFrameFormat Format;
    // In g; 0 means no first pour, and then HangUp has no effect either.
    double Final = 100;
    // Seconds, like Period below.
    double Start = 0.5;
    double Period = 0.1;
    std::string Link;
    bool Split = false;
    bool Noise = false;
    bool Overload = false;
    bool HangUp = false;
};

enum class TVerb
{
    Pour,
    Wait,
    Pause,
    Tare,
    Zero,
    HangUp,
    PlugIn,
    Quit
};

struct TCommand
{
    TVerb Verb;
    // Grams for Pour, seconds for Pause, unused for the others.
    double Value = 0;
};

// Splits a line at its first space into a verb and an argument: "verser 100" gives Pour with 100.
// A bad number falls through to the tests below and ends as nullopt, which the caller reports as
// an unknown command.
std::optional<TCommand> commandOf(std::string_view line)
{
    // Lets scripts with CR LF line ends through, as the reader cuts only at the LF.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view arg =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (verb == "verser")
        if (const std::optional<double> g = number(arg, -1e6, 1e6))
            return TCommand{TVerb::Pour, *g};
    if (verb == "pause")
        if (const std::optional<double> s = number(arg, 0, 3600))
            return TCommand{TVerb::Pause, *s};
    // The verbs below take no argument, so "tarer 5" is refused rather than run as "tarer".
    if (!arg.empty())
        return std::nullopt;
    if (verb == "attendre")
        return TCommand{TVerb::Wait};
    if (verb == "tarer")
        return TCommand{TVerb::Tare};
    if (verb == "zero")
        return TCommand{TVerb::Zero};
    if (verb == "raccrocher")
        return TCommand{TVerb::HangUp};
    if (verb == "rebrancher")
        return TCommand{TVerb::PlugIn};
    if (verb == "quitter")
        return TCommand{TVerb::Quit};
    return std::nullopt;
}

std::chrono::nanoseconds seconds(double s)
{
    return std::chrono::nanoseconds(static_cast<long long>(s * 1e9));
}

// Runs the scale in a single thread: run() loops over due commands, due frames and input from the
// standard input and the port. Commands from the options and from the standard input share one
// queue, in order. The port may come and go while the model keeps its weight, and a negative
// m_master means that it is unplugged.
class TSimulator
{
public:
    // The fault generator is seeded one above the model's, so that turning faults on does not
    // shift the sequence of weight noise. The first pour is queued as ordinary commands, ahead of
    // whatever the standard input brings.
    explicit TSimulator(const TOptions &options)
        : m_options(options), m_model(options.Model, TSimClock::now()),
          m_random(options.Model.Seed + 1)
    {
        if (options.Final != 0) {
            m_commands.push_back({TVerb::Pause, options.Start});
            m_commands.push_back({TVerb::Pour, options.Final});
            if (options.HangUp) {
                // The first pour starts from an empty, untared pan, so its length is simply weight
                // over rate: 100 g at 5 g/s takes 20 s, and the hang-up comes after 10 s.
                const double pourTime = std::abs(options.Final) / options.Model.Rate;
                m_commands.push_back({TVerb::Pause, pourTime / 2});
                m_commands.push_back({TVerb::HangUp});
            }
        }
    }

    ~TSimulator() { closePort(); }

    int run();

private:
    bool openPort();
    void closePort();
    void hangUp(TSimTime now);
    void send(std::string frame);
    void writeSome(std::string_view bytes);
    void runCommands(TSimTime now);
    void readCommands();
    void readRequests(TSimTime now);
    bool continuous() const { return m_options.Format.Protocol != TScaleProtocol::CommandResponse; }

    TOptions m_options;
    TScaleModel m_model;
    std::mt19937 m_random;
    // Both are -1 while no port is open.
    int m_master = -1, m_slave = -1;
    // The current port's path, which closePort() compares with the link's target.
    std::string m_portPath;
    std::deque<TCommand> m_commands;
    // Set by "attendre": holds back the next command until the model is stable.
    bool m_waitStable = false;
    // No command runs before this time; the clock's epoch at first, so nothing is held back.
    TSimTime m_pauseUntil{};
    bool m_quit = false;
    bool m_stdinOpen = true;
    // Incomplete lines, kept until a later read brings their end.
    std::string m_stdinBuffer, m_requestBuffer;
    // When the next continuous frame is due; unused in command–response mode.
    TSimTime m_nextFrame{};
    // Counts frames only when noise is on, to pick one in three.
    unsigned m_frames = 0;
};

// Returns false when there is no usable pseudo-terminal. A link that cannot be made is only
// reported, and the port still serves under its own path.
bool TSimulator::openPort()
{
    // The slave is raw from its creation: no echo, no line editing, no CR/LF
    // translation, 8 bits.
    termios raw{};
    cfmakeraw(&raw);
    // CLOCAL ignores the modem lines, so opening the port does not wait for a carrier; CREAD
    // enables reception.
    raw.c_cflag |= CREAD | CLOCAL;
    // With VMIN 1 and VTIME 0, a blocking read waits for at least one byte, with no time limit.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    if (::openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0) {
        std::cerr << "ovarel-scale-sim: pseudo-terminal impossible : " << std::strerror(errno)
                  << '\n';
        return false;
    }
    // The simulator keeps the slave open too, so that the port lives between
    // the readers that open and close it.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    char name[256];
    if (::ttyname_r(m_slave, name, sizeof name) != 0) {
        std::cerr << "ovarel-scale-sim: nom du pseudo-terminal introuvable\n";
        closePort();
        return false;
    }
    m_portPath = name;
    if (!m_options.Link.empty()) {
        // symlink() fails on an existing name, so the link is made beside the final one and
        // renamed over it. The rename replaces an old link in one step, and the process id keeps
        // two simulators from sharing the temporary name.
        const std::string temporary = m_options.Link + ".tmp-" + std::to_string(::getpid());
        if (::symlink(name, temporary.c_str()) != 0 ||
            ::rename(temporary.c_str(), m_options.Link.c_str()) != 0) {
            std::cerr << "ovarel-scale-sim: lien « " << m_options.Link
                      << " » impossible : " << std::strerror(errno) << '\n';
            ::unlink(temporary.c_str());
        }
    }
    // endl flushes, so a script reading through a pipe gets the path at once. By then the link has
    // been dealt with, and can be used as soon as the path appears.
    std::cout << name << std::endl;
    // The first continuous frame is due at once, also after "rebrancher".
    m_nextFrame = TSimClock::now();
    return true;
}

// Does nothing when the port is already closed, so hangUp(), the end of run() and the destructor
// can each call it.
void TSimulator::closePort()
{
    if (m_master < 0)
        return;
    // The link goes with the port, as a by-id name goes when the adapter is
    // pulled; first, so that a reader that sees the line go finds no name left.
    if (!m_options.Link.empty()) {
        char target[256];
        const ssize_t n = ::readlink(m_options.Link.c_str(), target, sizeof target);
        // readlink() adds no terminating zero, hence the explicit length. The link goes only if it
        // still points to this port: another simulator may have taken the name over since.
        if (n > 0 && std::string_view(target, n) == m_portPath)
            ::unlink(m_options.Link.c_str());
    }
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
}

// Sends the first half of a frame and closes the port. "ST,+00123.45  g" has 15 characters, so
// "ST,+001" goes out. In command–response mode too, the half frame is sent without a request.
void TSimulator::hangUp(TSimTime now)
{
    if (m_master < 0)
        return;
    const std::string frame = weightFrame(m_options.Format, m_model.display(now));
    // Goes past send(), so neither noise, splitting nor CR LF touches the half frame.
    writeSome(frame.substr(0, frame.size() / 2));
    // Time for the reader to take the half frame before the line goes.
    std::this_thread::sleep_for(50ms);
    closePort();
}

void TSimulator::writeSome(std::string_view bytes)
{
    // A reader that does not read loses frames, as on a real line; the
    // simulator never blocks on it.
    while (!bytes.empty() && m_master >= 0) {
        // The master is non-blocking, so a write may take only part of the bytes; the loop offers
        // the rest.
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer ends here with EAGAIN, and what is left of the bytes is dropped.
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Sends one whole frame, with the noise and the splitting asked for. Splitting sleeps 20 ms in
// all, which holds up the main loop as well.
void TSimulator::send(std::string frame)
{
    // Added before the cuts are drawn, so that a cut can fall between CR and LF.
    frame += "\r\n";
    // The count starts at 0, so frames 0, 3, 6 and so on get noise, the very first included.
    if (m_options.Noise && m_frames++ % 3 == 0) {
        // Never printable: noise that cannot make a frame of its own.
        std::uniform_int_distribution<int> count(1, 4), byte(0x80, 0xff), which(0, 1);
        std::string burst;
        // Half the bytes lie in 0x80 to 0xff; the others are reduced to 0 to 26, below the first
        // printable character.
        for (int i = count(m_random); i > 0; --i)
            burst += static_cast<char>(which(m_random) ? byte(m_random) : byte(m_random) % 0x1b);
        // A CR or LF drawn by chance would end a line, so line ends are taken out here and added
        // only by the draw below.
        for (char &c : burst)
            if (c == '\r' || c == '\n')
                c = '\x7f';
        // With CR LF the burst is a line of its own; without, it sticks to the front of the frame.
        if (which(m_random))
            burst += "\r\n";
        frame.insert(0, burst);
    }
    if (!m_options.Split) {
        writeSome(frame);
        return;
    }
    // Cuts from 1 to size - 1 keep the first and last pieces non-empty. Two equal cuts leave the
    // middle one empty, and the frame goes out in two pieces.
    std::uniform_int_distribution<std::size_t> cut(1, frame.size() - 1);
    std::size_t a = cut(m_random), b = cut(m_random);
    if (a > b)
        std::swap(a, b);
    writeSome(std::string_view(frame).substr(0, a));
    std::this_thread::sleep_for(10ms);
    writeSome(std::string_view(frame).substr(a, b - a));
    std::this_thread::sleep_for(10ms);
    writeSome(std::string_view(frame).substr(b));
}

// Runs queued commands until one must wait. They share the same time, so "verser 100" followed at
// once by "tarer" tares the load the pour started from.
void TSimulator::runCommands(TSimTime now)
{
    while (!m_commands.empty() && !m_quit) {
        // Tested before the next command is taken, so it stays queued meanwhile. With
        // --jamais-stable the weight is never stable, and an "attendre" holds back whatever
        // follows it, "quitter" included.
        if (m_waitStable && !m_model.stable(now))
            return;
        m_waitStable = false;
        if (now < m_pauseUntil)
            return;
        const TCommand c = m_commands.front();
        m_commands.pop_front();
        switch (c.Verb) {
        case TVerb::Pour:
            m_model.pourTo(c.Value, now);
            break;
        case TVerb::Wait:
            m_waitStable = true;
            break;
        case TVerb::Pause:
            // Counted from this pass of the loop, not from the end of an earlier pause, so
            // successive pauses may run slightly long.
            m_pauseUntil = now + seconds(c.Value);
            break;
        case TVerb::Tare:
            m_model.tareNow(now);
            break;
        case TVerb::Zero:
            if (m_model.zero(now) != TKeyResult::Done)
                std::cerr << "ovarel-scale-sim: zéro refusé\n";
            break;
        // The queue goes on after a hang-up: pours and tares still act on the model, and
        // "rebrancher" finds the weight they left.
        case TVerb::HangUp:
            hangUp(now);
            break;
        case TVerb::PlugIn:
            // Ignored while a port is open; opening a second one would lose the descriptors of the
            // first.
            if (m_master < 0 && !openPort())
                m_quit = true;
            break;
        case TVerb::Quit:
            m_quit = true;
            break;
        }
    }
}

// Called when poll() reports the standard input, so the read does not hold up the loop. Only lines
// ended by LF are queued; text left over at the end of the input is not run.
void TSimulator::readCommands()
{
    char buffer[512];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // At the end of the input, run() must stop polling it, or poll() would return at once on every
    // pass.
    if (n <= 0) {
        m_stdinOpen = false;
        return;
    }
    m_stdinBuffer.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = m_stdinBuffer.find('\n')) != std::string::npos) {
        const std::string line = m_stdinBuffer.substr(0, end);
        m_stdinBuffer.erase(0, end + 1);
        if (line.empty())
            continue;
        if (const std::optional<TCommand> c = commandOf(line))
            m_commands.push_back(*c);
        else
            std::cerr << "ovarel-scale-sim: commande inconnue : " << line << '\n';
    }
}

// Answers each complete command line from the port, in order.
void TSimulator::readRequests(TSimTime now)
{
    char buffer[256];
    // Read even in continuous mode: unread bytes would keep poll() returning at once.
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    if (continuous())
        return; // a scale that sends on its own reads nothing
    m_requestBuffer.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // Either character ends a line, so "SI\r\n" gives "SI" and an empty line, which is dropped
    // below.
    while ((end = m_requestBuffer.find_first_of("\r\n")) != std::string::npos) {
        std::string line = m_requestBuffer.substr(0, end);
        m_requestBuffer.erase(0, end + 1);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            send(replyTo(line, m_model, m_options.Format, now));
    }
    // A command line never comes near this; drop what is only noise.
    if (m_requestBuffer.size() > 100)
        m_requestBuffer.clear();
}

// Returns the exit code: 1 if the first port cannot be opened, otherwise 0.
int TSimulator::run()
{
    if (!openPort())
        return 1;
    while (!g_stop && !m_quit) {
        TSimTime now = TSimClock::now();
        runCommands(now);
        if (m_master < 0 && !m_stdinOpen && m_commands.empty())
            break; // hung up, and nothing can plug it in again
        if (m_master >= 0 && continuous() && now >= m_nextFrame) {
            send(weightFrame(m_options.Format, m_model.display(now)));
            // Added to the due time rather than to now, so small delays do not build up. With a
            // 0.1 s period, a frame due at 5.00 and sent at 5.01 is followed by one due at 5.10.
            // If that time has passed too, the missed frames are skipped instead of sent in a
            // burst.
            m_nextFrame += seconds(m_options.Period);
            if (m_nextFrame < now)
                m_nextFrame = now + seconds(m_options.Period);
        }

        // Pauses and stability wake nothing by themselves, so the loop looks at the queue again
        // after 20 ms at most.
        auto wait = std::chrono::milliseconds(20);
        if (m_master >= 0 && continuous())
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(m_nextFrame - now), 0ms,
                              wait);
        // poll() skips negative descriptors, so a finished input or an unplugged port needs no
        // special case.
        pollfd fds[2] = {{m_stdinOpen ? 0 : -1, POLLIN, 0}, {m_master, POLLIN, 0}};
        // A signal interrupts poll() with -1, which leads back to the loop's test of g_stop.
        if (::poll(fds, 2, static_cast<int>(wait.count())) <= 0)
            continue;
        // The end of a pipe may show as POLLHUP without POLLIN; readCommands() must still run to
        // notice it.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
            readCommands();
        // A fresh time, since poll() may have waited since now was taken.
        if (fds[1].revents & POLLIN)
            readRequests(TSimClock::now());
    }
    closePort();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TOptions options;
    std::string protocol = "commande-reponse";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as a number and moves i past it. A missing value and one out of
        // range both give nullopt.
        const auto valued = [&](double low, double high) -> std::optional<double> {
            if (i + 1 >= argc)
                return std::nullopt;
            return number(argv[++i], low, high);
        };
        // Starts with a value, so options that take no number pass the check at the end of the
        // loop.
        std::optional<double> v = 0.0;
        if (arg == "--help") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--protocole" && i + 1 < argc) {
            protocol = argv[++i];
        } else if (arg == "--unite" && i + 1 < argc) {
            options.Format.Unit = argv[++i];
            if (!simulatedUnit(options.Format.Unit))
                return usageError("unité inconnue : " + options.Format.Unit);
        } else if (arg == "--lien" && i + 1 < argc) {
            options.Link = argv[++i];
        } else if (arg == "--sans-marque") {
            options.Format.MovingMark = false;
        } else if (arg == "--decouper") {
            options.Split = true;
        } else if (arg == "--parasites") {
            options.Noise = true;
        } else if (arg == "--jamais-stable") {
            options.Model.NeverStable = true;
        } else if (arg == "--surcharge") {
            options.Overload = true;
        } else if (arg == "--raccrocher") {
            options.HangUp = true;
        } else if (arg == "--periode") {
            if ((v = valued(0.01, 60)))
                options.Period = *v;
        } else if (arg == "--pas") {
            if ((v = valued(0.0001, 100)))
                options.Model.Step = options.Format.Step = *v;
        } else if (arg == "--portee") {
            if ((v = valued(0.001, 1e6)))
                options.Model.Capacity = *v;
        } else if (arg == "--final") {
            if ((v = valued(-1e6, 1e6)))
                options.Final = *v;
        } else if (arg == "--depart") {
            if ((v = valued(0, 3600)))
                options.Start = *v;
        } else if (arg == "--debit") {
            // The lower bound must stay above zero: pour times are divided by the rate.
            if ((v = valued(0.001, 1e6)))
                options.Model.Rate = *v;
        } else if (arg == "--bruit") {
            if ((v = valued(0, 1e4)))
                options.Model.Noise = *v;
        } else if (arg == "--stabilisation") {
            if ((v = valued(0, 3600)))
                options.Model.Settle = *v;
        } else if (arg == "--graine") {
            // A seed must be a whole number that fits 32 bits, so 1.5 is refused and not cut to 1.
            if ((v = valued(0, 4294967295.0)) && *v == std::floor(*v))
                options.Model.Seed = static_cast<unsigned>(*v);
            else
                v = std::nullopt;
        } else {
            return usageError("option inconnue ou incomplète : " + std::string(arg));
        }
        // arg still names the option although i has moved on to its value.
        if (!v)
            return usageError("valeur incorrecte pour " + std::string(arg));
    }
    try {
        // Checked after the loop, where an unknown name surfaces as a ScaleError and becomes a
        // usage error.
        options.Format.Protocol = protocolFromKey(protocol);
    } catch (const ScaleError &e) {
        return usageError(std::string(e.what()) + " : " + protocol);
    }
    // Done after the loop so that --portee counts wherever it stands: 2000 g gives a pour to 2200
    // g. It overrides --final.
    if (options.Overload)
        options.Final = 1.1 * options.Model.Capacity;
    if (!options.Link.empty()) {
        struct stat st;
        // lstat() looks at the link itself, so one whose target is gone is accepted, as is a free
        // name. The test matters because the rename in openPort() would replace an ordinary file.
        if (::lstat(options.Link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            return usageError("« " + options.Link + " » existe et n'est pas un lien");
    }

    // Set before the port is opened, so that a stop during the run leaves through closePort() and
    // takes the link away.
    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    // Writing the path to a closed pipe then fails with an error instead of ending the process
    // with its link still in place.
    std::signal(SIGPIPE, SIG_IGN);

    TSimulator simulator(options);
    return simulator.run();
}
