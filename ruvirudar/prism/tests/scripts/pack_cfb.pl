#!/usr/bin/perl
# pack_cfb.pl DIR OUT: writes the folder tree DIR as a compound file, folders as storages and files
# as streams of the same names, through OLE::Storage_Lite.
use strict;
use warnings;
use OLE::Storage_Lite;

sub children {
  my ($dir) = @_;
  opendir(my $handle, $dir) or die "$dir: $!";
  my @names = sort grep { $_ ne '.' && $_ ne '..' } readdir($handle);
  closedir($handle);
  my @nodes;
  for my $name (@names) {
    my $path = "$dir/$name";
    my $wide = OLE::Storage_Lite::Asc2Ucs($name);
    if (-d $path) {
      push @nodes, OLE::Storage_Lite::PPS::Dir->new($wide, undef, undef, children($path));
    } else {
      open(my $in, '<:raw', $path) or die "$path: $!";
      local $/;
      my $data = <$in>;
      close($in);
      push @nodes, OLE::Storage_Lite::PPS::File->new($wide, defined $data ? $data : '');
    }
  }
  return \@nodes;
}

my ($dir, $out) = @ARGV;
die "usage: pack_cfb.pl DIR OUT\n" unless defined $out;
my $root = OLE::Storage_Lite::PPS::Root->new(undef, undef, children($dir));
$root->save($out) or die "$out: cannot write\n";
