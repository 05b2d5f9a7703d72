#pragma once

// A small stay-open program that speaks ExifTool's command protocol, so session
// and pool tests can make it reply, split its reply, fall silent or die on cue.
//
// Commands (first argument of a command):
//   reply TEXT        prints TEXT and the marker
//   split             prints "Canon\n{rea", waits 0.4 s, prints the rest of the marker
//   exit [ERRTEXT]    prints "partial" without a marker, ERRTEXT on stderr, exits
//   stall             prints "partial" and then nothing for a minute
//   warn N            prints a warning on stderr every 0.2 s, N times, then replies "done"
//   silent S          prints nothing for S seconds, then replies "done"
//   args              replies with its arguments joined by "|"
//   last              replies "bye" and exits at once
//   late TEXT         replies "done", and prints TEXT on stderr once the next
//                     command's first line has come
// Any other command answers with $FAKE_ANSWER (after $FAKE_DELAY seconds), so
// the reading pool's tag reads can be answered. "-echo2 TEXT" first prints TEXT
// on stderr before the command, "-echo4 TEXT" after it. With $FAKE_DEAF set it reads nothing for that many
// seconds after starting. Each start, command and stop is logged to
// $FAKE_EXIFTOOL_LOG when that is set.

#include "support/TestSupport.h"

#include <QFile>
#include <QString>

namespace vt::test {

inline const char* fakeExifToolSource()
{
    return R"PERL(#!/usr/bin/perl
use strict;
use warnings;
$| = 1;
STDERR->autoflush(1);
sub logline {
    my $log = $ENV{FAKE_EXIFTOOL_LOG} or return;
    open(my $fh, '>>', $log) or return;
    print $fh "@_\n";
    close $fh;
}
$SIG{TERM} = 'IGNORE' if $ENV{FAKE_IGNORE_TERM};
logline("start $$");
pause($ENV{FAKE_DEAF}) if $ENV{FAKE_DEAF};
my @args;
my $late;
while (defined(my $line = <STDIN>)) {
    chomp $line;
    if (defined $late) {
        print STDERR "$late\n";
        undef $late;
    }
    if ($line =~ /^-execute(\d+)$/) {
        run($1, @args);
        @args = ();
        next;
    }
    if ($line eq 'False' && @args && $args[-1] eq '-stay_open') {
        logline("stop $$");
        next if $ENV{FAKE_IGNORE_STOP};
        exit 0;
    }
    push @args, $line;
}
logline("eof $$");
pause(60) if $ENV{FAKE_IGNORE_STOP};
exit 0;

sub pause { select(undef, undef, undef, $_[0]); }

sub run {
    my ($n, @a) = @_;
    logline("command $$ " . join('|', @a));
    if (@a >= 2 && $a[0] eq '-echo2') {
        print STDERR "$a[1]\n";
        splice(@a, 0, 2);
    }
    my $cmd = $a[0] // '';
    if ($cmd eq 'reply') {
        print "$a[1]\n{ready$n}\n";
    } elsif ($cmd eq 'split') {
        print "Canon\n{rea";
        pause(0.4);
        print "dy$n}\n";
    } elsif ($cmd eq 'exit') {
        print "partial";
        print STDERR "$a[1]\n" if defined $a[1];
        exit 3;
    } elsif ($cmd eq 'stall') {
        print "partial";
        pause(60);
    } elsif ($cmd eq 'warn') {
        for (1 .. $a[1]) { print STDERR "Warning: minor $_\n"; pause(0.2); }
        print "done\n{ready$n}\n";
    } elsif ($cmd eq 'silent') {
        pause($a[1]);
        print "done\n{ready$n}\n";
    } elsif ($cmd eq 'last') {
        print "bye\n{ready$n}\n";
        exit 0;
    } elsif ($cmd eq 'late') {
        print "done\n{ready$n}\n";
        $late = $a[1];
    } elsif ($cmd eq 'args') {
        print join('|', @a), "\n{ready$n}\n";
    } else {
        pause($ENV{FAKE_DELAY}) if $ENV{FAKE_DELAY};
        my $answer = $ENV{FAKE_ANSWER} // '';
        print "$answer\n{ready$n}\n";
    }
    for my $i (0 .. $#a - 1) {
        print STDERR "$a[$i + 1]\n" if $a[$i] eq '-echo4';
    }
}
)PERL";
}

// Writes the fake as "exiftool" into the folder and returns its path.
inline QString writeFakeExifTool(const TempFolder& folder)
{
    const QString path = folder.file(QStringLiteral("exiftool"));
    folder.write(QStringLiteral("exiftool"), QByteArray(fakeExifToolSource()));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// The lines of a fake's log that begin with the word.
inline QStringList fakeLogLines(const TempFolder& folder, const QString& word)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(folder.read(QStringLiteral("log"))).split(QLatin1Char('\n')))
        if (line.startsWith(word + QLatin1Char(' ')))
            lines << line;
    return lines;
}

} // namespace vt::test
